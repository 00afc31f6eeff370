// Where every part of a chart goes at a given size: the plot area and its value-to-pixel mapping,
// the title and foot lines, the legend and its entries, the axis labels, ticks and title. Worked
// out from the model and the size alone, apart from any painting; ChartPaint.h draws from it.
#pragma once

#include "chart/ChartModel.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <vector>

namespace chart {

// Pixel sizes of the chart's furniture, shared by the layout and the painting.
namespace metrics {
constexpr int AxisLineWidth = 2;
constexpr int TickLength = 4;
constexpr int MinorTickLength = 2;
constexpr int MinorTickCount = 3;
constexpr int LabelGap = 2;      // between a tick's outer end and its label
constexpr int AxisTitleGap = 4;  // between the rotated axis title and the left labels
constexpr int TitleGap = 4;      // below the title lines
constexpr int BlockGap = 4;      // between the bottom labels, the legend and the foot
constexpr int LegendPadding = 2; // inside the legend frame, above and below the text
constexpr int LegendInnerGap = 4;
constexpr int LegendEntryGap = 10;
constexpr int LegendShadow = 3;
// The legend below the plot stands this share of the spare width right of the centre.
constexpr int LegendOffsetPercent = 10;
} // namespace metrics

// Width of the sunken window border around a chart widget's client area.
constexpr int ChartBorderWidth = 2;

// The client size of a chart widget of the given size: what the chart is drawn at.
constexpr QSize ChartClientSize(QSize widgetSize) {
    return {std::max(0, widgetSize.width() - 2 * ChartBorderWidth),
            std::max(0, widgetSize.height() - 2 * ChartBorderWidth)};
}

// The font of a text element: crisp, unsmoothed, at an exact pixel size.
QFont MakeFont(const TFontStyle& style);
// The font of the axis labels and the legend: "Arial", 11 pixels, black.
QFont LabelFont();

// The crowding rule of text labels on an axis. Each label is given by its centre and its width in
// pixels, in drawing order; it claims 10 percent of its width as free space on either side. A
// label whose claimed span overlaps that of the label drawn before it is skipped. Returns, for
// each label, whether it is drawn.
struct TLabelExtent {
    double Centre;
    double Width;
};
std::vector<bool> SelectUncrowdedLabels(const std::vector<TLabelExtent>& labels);

// Axis number format "#,##0.###": thousands separated by commas, at most three decimals,
// trailing zeros dropped.
QString FormatAxisNumber(double value);

// One line of text and the left end of its baseline.
struct TTextLine {
    QString Text;
    QPoint Origin;
};

// A labelled position on an axis: its value, its text, its pixel position along the axis (x on
// the bottom axis, y on the left one), and where its text is drawn (left end of the baseline).
struct TAxisMark {
    double Value;
    QString Text;
    int Pos;
    QPoint TextOrigin;
};

// One legend entry: the series it stands for (index in the model), its symbol, and its text.
struct TLegendEntry {
    int Series;
    int SymbolLeft;
    int SymbolWidth;
    QRect Swatch; // the symbol of a bar series
    QPoint PointerCentre;
    TTextLine Text;
};

// Where everything sits inside the client area. All rectangles are in client coordinates with
// inclusive right and bottom edges.
struct TChartLayout {
    QRect Client;
    QRect DrawingArea; // client less the bevels
    QRect ChartRect;   // drawing area less the margins
    QRect Plot;        // X minimum at Plot.left(), maximum at Plot.right(); Y likewise bottom-up
    QRect Legend;      // legend box without its shadow; empty when no legend is drawn
    int TitleTop = 0;
    int FootTop = 0;
    int AxisTitleLeft = 0;
    double LeftStep = 1.0;   // label step of the left axis
    double BottomStep = 1.0; // label step of the bottom axis in numeric mode
    double XMin = 0.0, XMax = 1.0, YMin = 0.0, YMax = 1.0;

    std::vector<TTextLine> TitleLines;
    std::vector<TTextLine> FootLines;
    int LegendMiddle = 0; // the row of the legend's line symbols
    std::vector<TLegendEntry> LegendEntries;
    // The labels the axes show, in drawing order; each has a tick and a grid line.
    std::vector<TAxisMark> LeftMarks;
    std::vector<TAxisMark> BottomMarks;
    // Pixel positions of the minor ticks along each axis.
    std::vector<int> LeftMinorTicks;
    std::vector<int> BottomMinorTicks;
    int LeftTickRight = 0;  // the column where the left ticks end, next to the axis line
    int BottomTickTop = 0;  // the row where the bottom ticks start, below the axis line
    QPoint AxisTitleOrigin; // start of the left axis title's baseline, which rises from it
    QRect LeftAxisLine;
    QRect BottomAxisLine;

    // Value-to-pixel mapping of the plot area.
    int XPos(double x) const;
    int YPos(double y) const;
};

// The layout of the model's chart in a client area of the given size.
TChartLayout LayoutChart(const TChartModel& model, QSize client);

// Places the model's foot lines in a layout: the only part that depends on the foot's text.
void LayoutFoot(const TChartModel& model, TChartLayout& layout);

// Width in pixels of each bar of a bar series (even): BarWidthPercent of the axis length divided
// by the number of points plus one.
int BarWidth(const TChartLayout& layout, const TChartSeries& series);
// How far each bar's centre stands right of its point (left when negative), in pixels:
// BarOffsetPercent of the same share of the axis.
int BarOffset(const TChartLayout& layout, const TChartSeries& series);

} // namespace chart
