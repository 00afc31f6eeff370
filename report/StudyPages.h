// The pages of a study: a group's mean profile with its descriptive figures,
// two groups compared, and two sessions compared. Each is one A4 page laid out
// as the record's page is: the three charts on top, a key beside the
// emotional chart, and a table of the 32 scores below, rounded for reading.
#pragma once

#include "analysis/Descriptive.h"
#include "analysis/Groups.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>

class QPainter;

namespace report {

struct TGroupPage {
    const analysis::TScoreStatistics* Statistics = nullptr;
    QString Heading; // names the group and its size
    QDateTime Printed;
};
void PaintGroupPage(QPainter& painter, QRectF page, const TGroupPage& content);
QByteArray RenderGroupPdf(const TGroupPage& content);

struct TComparePage {
    QString LabelA;
    QString LabelB;
    const analysis::TGroupComparisons* Comparisons = nullptr;
    QDateTime Printed;
};
void PaintComparePage(QPainter& painter, QRectF page, const TComparePage& content);
QByteArray RenderComparePdf(const TComparePage& content);

struct TRetestPage {
    QString Label1;
    QString Label2;
    const analysis::TPairedComparisons* Comparisons = nullptr;
    QDateTime Printed;
    // When given, the page says how many records were left without a pair, and why.
    const analysis::TPairing* Pairing = nullptr;
};
void PaintRetestPage(QPainter& painter, QRectF page, const TRetestPage& content);
QByteArray RenderRetestPdf(const TRetestPage& content);

// A p value below which a row is marked as significant.
inline constexpr double kSignificance = 0.05;

} // namespace report
