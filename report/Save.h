// The Save command: the report text and a GIF snapshot of each chart, written
// into the Results folder under the output base name as one unit.
//
// Save works in two steps. TakeReport() (WindowReport.h) takes everything the
// report holds from the window at one moment: the text bytes and an image of
// each chart. WriteReport() then writes those four files; it needs no widget
// and no event loop, so a batch tool without a display can call it too.
#pragma once

#include "gif/PixelRows.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <string>

namespace platform {
class TAtomicFileSet;
} // namespace platform

namespace report {

// The four report files, in the order Save writes them.
struct TReportPaths {
    std::string Text;     // <base>.An.rtf
    std::string General;  // <base>.Ож.gif, ChartOg
    std::string Work;     // <base>.Pa.gif, ChartPa
    std::string Emotions; // <base>.ЭП.gif, ChartE
};
// The names come from TOutputFolder::Report (OutputFolder.h).

// What a report holds, taken from the window at one moment.
struct TReportContent {
    std::string Text; // Windows-1251 bytes, CR LF after each line
    QImage General;   // ChartOg's client area as shown
    QImage Work;      // ChartPa's
    QImage Emotions;  // ChartE's
};

// The text panel's lines as Windows-1251 bytes, CR LF after each line.
// Characters that Windows-1251 lacks become '?'.
std::string ReportText(const QStringList& lines);

// A chart's client-area image as the GIF encoder's input: 32-bit rows that the
// encoder reads where they lie.
struct TChartSnapshot {
    QImage Image; // QImage::Format_RGB32
    // Image's rows for the encoder: blue, green, red, unused; bottom row first.
    gif::TPixelRows Rows() const;
};
TChartSnapshot SnapshotChart(const QImage& client);

// Writes the four files as one unit: each to a temporary file beside its
// target, all synced, then all renamed into place. A missing results folder is
// created with its parents. On any failure nothing is replaced and the earlier
// report stays whole; the failure is EFCreateError "Cannot create file <path>:
// <reason>" naming the file at fault, or the GIF encoder's own failure.
void WriteReport(const TReportPaths& paths, const TReportContent& content);

// WriteReport's four files added to a set of files written as one unit, for a
// caller that adds more to the unit or commits it later.
void AddReport(platform::TAtomicFileSet& files, const TReportPaths& paths,
               const TReportContent& content);

// Adds the three chart pictures as GIF files at paths.General, .Work and
// .Emotions to a set of files written as one unit; paths.Text is not used.
// One GIF image serves the three pictures in turn.
void AddChartPictures(platform::TAtomicFileSet& files, const TReportPaths& paths,
                      const QImage& general, const QImage& work, const QImage& emotions);

} // namespace report
