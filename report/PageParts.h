// What the printed pages share: the A4 geometry in points, the fonts, the
// title, the charts scaled into their places, the foot, a table whose cells
// never overflow, and the one-page PDF document.
#pragma once

#include "report/ReportPage.h"

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace chart {
class TChartModel;
} // namespace chart

namespace report::page {

constexpr double kMargin = 36;
constexpr double kGap = 10;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kColumnWidth = (kContentWidth - kGap) / 2;
constexpr double kChartsTop = kMargin + 44;
// The top of the foot; the content ends above it.
constexpr double kFootTop = kPageHeight - kMargin + 8;

QString FromCp1251(const std::string& bytes);

QFont PageFont(const QString& family, double size, bool bold = false);
QFont SansFont(double size, bool bold = false);

// Saves the painter, maps the A4 page in points onto `page` (scaled evenly,
// centred), and draws `title`; returns where the next line starts. The
// caller restores the painter.
double BeginPage(QPainter& painter, QRectF page, const QString& title);

// Draws a chart at its client size on the screen, scaled into `place`.
void PaintChartInto(QPainter& painter, const chart::TChartModel& model, QSize client,
                    const QRectF& place);

// `text` with every control character shown as a visible escape ("\n",
// "\t", "\r", else "\xHH" or "\uHHHH"), so that it stays one line of
// ordinary glyphs wherever it is drawn.
QString Printable(const QString& text);

// The rule above the foot, the file named on the left (none when empty) in
// the room the date leaves, elided in the middle where it is longer, with
// its control characters escaped, and the date of printing on the right.
void PaintFoot(QPainter& painter, const QString& fileName, const QDateTime& printed);

// A table of text cells. Each column's width is a share of the table's;
// a cell's text that is wider than its cell is drawn in a smaller font, and
// clipped to the cell as the last resort, so that no text reaches into its
// neighbour's cell.
struct TPageTable {
    QStringList Header;
    std::vector<double> Widths;        // shares of the width, one per column
    std::vector<Qt::Alignment> Aligns; // horizontal alignment, one per column
    std::vector<QStringList> Rows;
    std::vector<bool> Marked;           // rows drawn in bold, where true
    std::vector<std::size_t> RuleAfter; // rows followed by a thin rule
};
// Paints the table from `top` within [left, left + width]; returns its height.
double PaintTable(QPainter& painter, const TPageTable& table, double left, double top, double width,
                  double rowHeight, double fontSize);

// A one-page PDF document of whatever `paint` draws on the page, titled `title`.
QByteArray RenderPdf(const std::function<void(QPainter&, QRectF)>& paint, const QString& title,
                     const QPageLayout& paper = A4PageLayout());

} // namespace report::page
