// The report page: one A4 portrait page with the respondent's identification,
// the three profile charts as vectors, the scores table, the figures of the
// two spheres' profiles, the record's text and a foot. One routine lays it
// out on any QPainter: a printer, a PDF writer or an image.
#pragma once

#include "analysis/Standing.h"
#include "record/Record.h"

#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>

class QPainter;

namespace report {

// What the page shows.
struct TReportPage {
    record::TRecordLines Lines;             // the record, Windows-1251 bytes
    record::TMotivationalProfile Profile{}; // its scores
    QString FileName;                       // the record's file, as the foot names it
    QDateTime Printed;                      // the date of printing
    // Where the scores stand in a local reference group, when one is chosen:
    // the page then shows PR and sten beside each score, and the group's
    // note (study::ReferenceNoteRussian).
    std::optional<analysis::TStanding> Standing;
    std::string ReferenceName;
    std::size_t ReferenceCount = 0;
};

// The page's own size in points: A4 portrait.
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;

// Where the page puts the three charts, in page points (A4 at 72 per inch).
struct TChartPlaces {
    QRectF General;
    QRectF Work;
    QRectF Emotions;
};
TChartPlaces ChartPlacesOnPage();

// The heading's second line, from line 1 (0-based) of the record: "Код: CODE   Имя: NAME   Дата:
// YYYY-MM-DD hh:mm:ss" (or the date alone) when line 1 is read in full, else line 1 verbatim.
QString IdentificationText(const record::TRecordLines& lines);

// Lays the page out in `page` (device coordinates of the painter), scaled
// evenly from A4 and centred. Fonts are sized in page units, so the page looks
// the same at any resolution.
void PaintReportPage(QPainter& painter, QRectF page, const TReportPage& content);

// The PDF page of the report: A4 portrait, without margins (the page keeps its own).
QPageLayout A4PageLayout();

// The page as a one-page PDF document, fonts embedded. On paper other than
// A4 the page is laid out as on A4, scaled evenly and centred.
QByteArray RenderPdfReport(const TReportPage& content, const QPageLayout& paper = A4PageLayout());

// Writes RenderPdfReport's bytes to `path` through a temporary file and a
// rename; on failure an earlier file stays whole and the failure is
// EFCreateError "Cannot create file <path>: <reason>".
void WritePdfReport(const std::string& path, const TReportPage& content,
                    const QPageLayout& paper = A4PageLayout());

} // namespace report
