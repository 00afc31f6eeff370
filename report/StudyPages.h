// The pages of a study: a group's mean profile with its descriptive figures,
// two groups compared, two sessions compared, and one respondent's history.
// Each is one A4 page; the first three are laid out as the record's page is:
// the three charts on top, a key beside the emotional chart, and a table of
// the 32 scores below, rounded for reading.
#pragma once

#include "analysis/Descriptive.h"
#include "analysis/Groups.h"
#include "analysis/History.h"
#include "study/Study.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>

#include <span>

class QPainter;

namespace report {

struct TGroupPage {
    const analysis::TScoreStatistics* Statistics = nullptr;
    QString Heading; // names the group and its size
    QDateTime Printed;
};
void PaintGroupPage(QPainter& painter, QRectF page, const TGroupPage& content);
QByteArray RenderGroupPdf(const TGroupPage& content);

// Two groups compared, under their labels.
struct TComparePage {
    const study::TComparison* Comparison = nullptr;
    QDateTime Printed;
};
void PaintComparePage(QPainter& painter, QRectF page, const TComparePage& content);
QByteArray RenderComparePdf(const TComparePage& content);

// Two sessions compared, under their labels, with the records the pairing
// left out listed by file (by code alone with CodesOnly) and reason.
struct TRetestPage {
    const study::TRetest* Retest = nullptr;
    QDateTime Printed;
    bool CodesOnly = false;
};
void PaintRetestPage(QPainter& painter, QRectF page, const TRetestPage& content);
QByteArray RenderRetestPdf(const TRetestPage& content);

// One respondent's history: the code (and the name, unless CodesOnly), the
// small charts of every scale and emotional score over the sessions, and the
// first/last/change table of the 32 scores, with the reliable change index
// where a score's reliability is given and a note of where it came from.
struct THistoryPage {
    std::span<const analysis::TRespondent> Records; // what History's indexes refer to
    const analysis::THistory* History = nullptr;
    // Null, or unset for every score: no RCI column.
    const analysis::TReliabilities* Reliabilities = nullptr;
    QString ReliabilitySource; // where the SD and r_xx came from, in Russian
    bool CodesOnly = false;
    QDateTime Printed;
};
void PaintHistoryPage(QPainter& painter, QRectF page, const THistoryPage& content);
// A change as the history page and window show it: "+3", "-2", "0".
QString SignedChange(double change);
QByteArray RenderHistoryPdf(const THistoryPage& content);

} // namespace report
