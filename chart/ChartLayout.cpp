/*
 * Works out where each part of a chart sits in a client area of a given size, from the model
 * alone. LayoutChart goes from the outside in: bevels and margins first, then the title from the
 * top, the foot from the bottom and the legend above the foot. Next come the plot's height, a left
 * label step that fits that height, and the width of those labels, which fixes the plot's left
 * edge. Only then is a bottom step chosen against the plot's width. The axis marks and minor ticks
 * are placed through XPos and YPos, so they must come after Plot and the value range are final.
 */
#include "chart/ChartLayout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace chart {

using namespace metrics;

namespace {

// The label steps tried, smallest first: 1, 2, 5 times a power of ten, from one tenth of the
// range's order of magnitude up (1 for a range of 13), or from a fixed increment up.
std::vector<double> CandidateSteps(double range, double increment) {
    std::vector<double> steps;
    // A zero, negative, NaN or infinite range gets the single step 1.
    if (!(range > 0.0) || !std::isfinite(range)) {
        steps.push_back(1.0);
        return steps;
    }
    // For a range of 13, log10 is about 1.11, its floor is 1, and 10^(1-1) gives 1, so the list
    // runs 1, 2, 5, 10, 20, 50.
    double decade = std::pow(10.0, std::floor(std::log10(range)) - 1.0);
    // A fixed increment comes first, and the sequence goes on from the increment's own decade. For
    // an increment of 3, the decade is 1, so 1 and 2 are skipped as not larger and 5, 10, 20, 50
    // follow.
    if (increment > 0.0) {
        steps.push_back(increment);
        decade = std::pow(10.0, std::floor(std::log10(increment)));
    }
    for (int i = 0; i < 40; ++i) {
        for (double m : {1.0, 2.0, 5.0}) {
            const double step = m * decade;
            // Only strictly larger steps are kept, and the relative tolerance stops an increment
            // such as 2 from being pushed again when the loop reaches 2 × 1.
            if (steps.empty() || step > steps.back() * (1.0 + 1e-9)) {
                steps.push_back(step);
            }
        }
        decade *= 10.0;
        // The check runs after each whole decade, so the list always ends with a step wider than
        // the range. For a range of 13 this is 50. The 40-pass cap bounds the loop.
        if (steps.back() > range) {
            break;
        }
    }
    return steps;
}

// The numeric label values of an axis: every multiple of step in [min, max].
std::vector<double> StepValues(double min, double max, double step, bool labelsOnAxis) {
    std::vector<double> values;
    // A non-positive or NaN step, or max below min, gives no values.
    if (!(step > 0.0) || !(max >= min)) {
        return values;
    }
    // The tolerance absorbs rounding, so values that sit exactly on min or max are not lost.
    const double eps = step * 1e-9;
    // This is the first multiple of step at or above min. For min -0.5 and step 0.2, ceil(-2.5…)
    // is -2, which gives -0.4.
    const double first = std::ceil((min - eps) / step) * step;
    for (int i = 0;; ++i) {
        double v = first + i * step;
        // The 10000 cap bounds the count when the step is tiny against the range.
        if (v > max + eps || i > 10000) {
            break;
        }
        // A value within rounding of zero is snapped to exactly zero, so it maps and formats as 0.
        if (std::fabs(v) < eps) {
            v = 0.0;
        }
        // Values on either end of the range are dropped unless labelsOnAxis is set.
        const bool atEnd = std::fabs(v - min) <= eps || std::fabs(v - max) <= eps;
        if (atEnd && !labelsOnAxis) {
            continue;
        }
        values.push_back(v);
    }
    return values;
}

// Minor tick values: MinorTickCount evenly spaced between neighbouring ticks, and as many at the
// same spacing beyond each outermost tick, those inside [min, max].
std::vector<double> MinorTickValues(const std::vector<double>& ticks, double min, double max) {
    std::vector<double> minor;
    // With fewer than two ticks there is no spacing to divide, so no minor ticks are made.
    if (ticks.size() < 2) {
        return minor;
    }
    const double eps = (max - min) * 1e-9;
    const auto inside = [&](double v) { return v >= min - eps && v <= max + eps; };
    // The ticks before the first one use the first interval's spacing. For ticks 0 and 10 with
    // MinorTickCount 3 the spacing is 2.5, giving -7.5, -5 and -2.5 if they are not below min. k
    // counts down, so the output stays ascending.
    const double firstSpacing = (ticks[1] - ticks[0]) / (MinorTickCount + 1);
    for (int k = MinorTickCount; k >= 1; --k) {
        const double v = ticks.front() - k * firstSpacing;
        if (inside(v)) {
            minor.push_back(v);
        }
    }
    // Minor ticks between two ticks are not range-checked, because both neighbours already lie in
    // the range.
    for (std::size_t i = 0; i + 1 < ticks.size(); ++i) {
        const double spacing = (ticks[i + 1] - ticks[i]) / (MinorTickCount + 1);
        for (int k = 1; k <= MinorTickCount; ++k) {
            minor.push_back(ticks[i] + k * spacing);
        }
    }
    const std::size_t n = ticks.size();
    // The ticks past the last one use the last interval's spacing.
    const double lastSpacing = (ticks[n - 1] - ticks[n - 2]) / (MinorTickCount + 1);
    for (int k = 1; k <= MinorTickCount; ++k) {
        const double v = ticks.back() + k * lastSpacing;
        if (inside(v)) {
            minor.push_back(v);
        }
    }
    return minor;
}

} // namespace

QFont MakeFont(const TFontStyle& style) {
    QFont font(style.Family);
    font.setPixelSize(style.PixelSize);
    // Crisp, unsmoothed text: the picture keeps few colours, as the snapshots want.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont LabelFont() {
    return MakeFont(TFontStyle{});
}

// This is a greedy pass from left to right, and each label is tested only against the last label
// drawn, not against skipped ones. For width 20 and centres 0, 15 and 30, the claimed spans are
// [-12, 12], [3, 27] and [18, 42]. The second is skipped because 3 < 12, and the third is drawn
// because 18 ≥ 12.
std::vector<bool> SelectUncrowdedLabels(const std::vector<TLabelExtent>& labels) {
    std::vector<bool> drawn(labels.size(), false);
    bool havePrevious = false;
    double previousRight = 0.0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double claim = labels[i].Width * 0.1;
        const double left = labels[i].Centre - labels[i].Width / 2.0 - claim;
        const double right = labels[i].Centre + labels[i].Width / 2.0 + claim;
        if (havePrevious && left < previousRight) {
            continue;
        }
        drawn[i] = true;
        havePrevious = true;
        previousRight = right;
    }
    return drawn;
}

QString FormatAxisNumber(double value) {
    // Infinities and NaN are left to QString::number.
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    const bool negative = value < 0.0;
    // Rounded to three decimals, half away from zero, in thousandths.
    const double scaled = std::round(std::fabs(value) * 1000.0);
    // Beyond about 9e15 thousandths a double no longer holds every integer exactly, so the value
    // falls back to 15 significant digits.
    if (scaled > 9.0e15) {
        return QString::number(value, 'g', 15);
    }
    const auto thousandths = static_cast<std::uint64_t>(scaled);
    // For -1234.5678, scaled is 1234568, which gives whole 1234 and fraction 568, and the result
    // is "-1,234.568".
    std::uint64_t whole = thousandths / 1000;
    const auto fraction = static_cast<unsigned>(thousandths % 1000);

    QString digits = QString::number(whole);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains to the right. For "1234567",
        // commas go before index 1 and index 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += QLatin1Char(',');
        }
        grouped += digits[i];
    }
    if (fraction != 0) {
        // The fraction is padded to three digits and then loses its trailing zeros. For 50 this
        // gives "050", then "05", and so ".05".
        QString decimals = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0'))) {
            decimals.chop(1);
        }
        grouped += QLatin1Char('.') + decimals;
    }
    // A negative value that rounds to zero, such as -0.0004, prints as "0" with no sign.
    if (negative && thousandths != 0) {
        grouped.prepend(QLatin1Char('-'));
    }
    return grouped;
}

// A zero span maps every value to the left edge.
int TChartLayout::XPos(double x) const {
    const double span = XMax - XMin;
    if (!(span != 0.0)) {
        return Plot.left();
    }
    // XMin lands on Plot.left() and XMax on Plot.right(). For left 40, right 240 and range 0..10,
    // x = 2.5 gives 40 + 0.25 × 200 = 90.
    const double pos = Plot.left() + (x - XMin) / span * (Plot.right() - Plot.left());
    // The clamp keeps far-out values within int range before rounding.
    return static_cast<int>(std::lround(std::clamp(pos, -1.0e6, 1.0e6)));
}

int TChartLayout::YPos(double y) const {
    const double span = YMax - YMin;
    if (!(span != 0.0)) {
        return Plot.bottom();
    }
    // Y grows upward, so YMin sits on Plot.bottom() and larger values move toward Plot.top().
    const double pos = Plot.bottom() - (y - YMin) / span * (Plot.bottom() - Plot.top());
    return static_cast<int>(std::lround(std::clamp(pos, -1.0e6, 1.0e6)));
}

namespace {

// The bottom axis marks: the label source's point labels inside the axis range, or numbers at
// every multiple of the step; those that would crowd the one drawn before them are dropped.
std::vector<TAxisMark> BottomMarks(const TChartModel& model, const TChartLayout& layout,
                                   const QFontMetrics& fm) {
    const double eps = (layout.XMax - layout.XMin) * 1e-9;
    std::vector<std::pair<double, QString>> candidates;
    // In label mode, points with an empty label or an X outside the range give no mark.
    if (const TChartSeries* source = model.LabelSource()) {
        for (const auto& p : source->Points()) {
            if (!p.Label.isEmpty() && p.X >= layout.XMin - eps && p.X <= layout.XMax + eps) {
                candidates.emplace_back(p.X, p.Label);
            }
        }
    } else {
        for (double v : StepValues(layout.XMin, layout.XMax, layout.BottomStep,
                                   model.Settings().BottomAxis.LabelsOnAxis)) {
            candidates.emplace_back(v, FormatAxisNumber(v));
        }
    }
    std::vector<TLabelExtent> extents;
    std::vector<int> widths;
    extents.reserve(candidates.size());
    widths.reserve(candidates.size());
    for (const auto& [value, text] : candidates) {
        widths.push_back(fm.horizontalAdvance(text));
        // A label's centre is its point's pixel column, and its width is its text advance, as the
        // crowding rule expects.
        extents.push_back(TLabelExtent{static_cast<double>(layout.XPos(value)),
                                       static_cast<double>(widths.back())});
    }
    const std::vector<bool> drawn = SelectUncrowdedLabels(extents);
    // The baseline lies below the tick's outer end by the gap plus the font's ascent.
    const int baseline = layout.BottomTickTop + TickLength + LabelGap + fm.ascent();
    std::vector<TAxisMark> marks;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (drawn[i]) {
            const int x = layout.XPos(candidates[i].first);
            marks.push_back(TAxisMark{candidates[i].first, candidates[i].second, x,
                                      QPoint(x - widths[i] / 2, baseline)});
        }
    }
    return marks;
}

// The left axis marks: numbers at every multiple of the step, right-aligned against the ticks.
std::vector<TAxisMark> LeftMarks(const TChartModel& model, const TChartLayout& layout,
                                 const QFontMetrics& fm) {
    // Labels end LabelGap to the left of the ticks' outer end. Each text starts at that edge less
    // its own advance, so the labels are right-aligned.
    const int right = layout.LeftTickRight - TickLength - LabelGap + 1;
    std::vector<TAxisMark> marks;
    for (double v : StepValues(layout.YMin, layout.YMax, layout.LeftStep,
                               model.Settings().LeftAxis.LabelsOnAxis)) {
        const QString text = FormatAxisNumber(v);
        const int y = layout.YPos(v);
        marks.push_back(TAxisMark{
            v, text, y,
            QPoint(right - fm.horizontalAdvance(text), y - fm.height() / 2 + fm.ascent())});
    }
    return marks;
}

// Minor ticks come from the values of the marks actually drawn, so in label mode they follow the
// surviving labels and their spacing.
std::vector<int> MinorTicks(const std::vector<TAxisMark>& marks, double min, double max,
                            const std::function<int(double)>& pos) {
    std::vector<double> ticks;
    ticks.reserve(marks.size());
    for (const TAxisMark& mark : marks) {
        ticks.push_back(mark.Value);
    }
    std::vector<int> result;
    for (double v : MinorTickValues(ticks, min, max)) {
        result.push_back(pos(v));
    }
    return result;
}

// Lines of text centred in the chart rectangle, one under the other from top.
std::vector<TTextLine> CentredLines(const QStringList& lines, const QFontMetrics& fm,
                                    const QRect& chartRect, int top) {
    std::vector<TTextLine> result;
    result.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) {
        const int width = fm.horizontalAdvance(line);
        // The line is centred in the chart rectangle, and an odd spare pixel goes to the right.
        const int left = chartRect.left() + (chartRect.width() - width) / 2;
        result.push_back(TTextLine{line, QPoint(left, top + fm.ascent())});
        // Each line starts one font height below the one before it.
        top += fm.height();
    }
    return result;
}

int LegendSymbolWidth(const TChartModel& model, const QFontMetrics& fm) {
    int widest = 0;
    for (const TChartSeries* s : model.LegendSeries()) {
        widest = std::max(widest, fm.horizontalAdvance(s->Settings().Title));
    }
    // The symbol width is LegendColorWidth percent of the widest legend title, and at least 1. For
    // a widest title of 80 pixels and a setting of 50, the width is 40.
    return std::max(1, widest * model.Settings().LegendColorWidth / 100);
}

int SeriesIndex(const TChartModel& model, const TChartSeries* series) {
    for (int i = 0; i < model.SeriesCount(); ++i) {
        if (model.SeriesAt(i) == series) {
            return i;
        }
    }
    // -1 means the series is not one of the model's.
    return -1;
}

} // namespace

// This reuses the FootTop and ChartRect already in the layout. FootTop was computed from the
// number of foot lines, so the rest of the layout stays valid only while that number is unchanged.
void LayoutFoot(const TChartModel& model, TChartLayout& layout) {
    const QFontMetrics footFm(MakeFont(model.Settings().FootFont));
    layout.FootLines =
        CentredLines(model.Settings().Foot, footFm, layout.ChartRect, layout.FootTop);
}

// One pass from the outside in, each block placed against what the ones before it measured.
// NOLINTNEXTLINE(readability-function-size)
TChartLayout LayoutChart(const TChartModel& model, QSize client) {
    TChartLayout l;
    const TChartSettings& s = model.Settings();
    l.Client = QRect(QPoint(0, 0), client);
    l.XMin = s.BottomAxis.Minimum;
    l.XMax = s.BottomAxis.Maximum;
    l.YMin = s.LeftAxis.Minimum;
    l.YMax = s.LeftAxis.Maximum;

    // Each bevel other than bvNone takes one pixel on every side.
    int bevels = 0;
    if (s.BevelOuter != TBevelCut::bvNone) {
        ++bevels;
    }
    if (s.BevelInner != TBevelCut::bvNone) {
        ++bevels;
    }
    l.DrawingArea = l.Client.adjusted(bevels, bevels, -bevels, -bevels);
    const int w = l.DrawingArea.width();
    const int h = l.DrawingArea.height();
    // Margins are percentages of the drawing area, truncated. For a width of 400 and MarginLeft 5,
    // the margin is 20 pixels.
    l.ChartRect = l.DrawingArea.adjusted(w * s.MarginLeft / 100, h * s.MarginTop / 100,
                                         -(w * s.MarginRight / 100), -(h * s.MarginBottom / 100));

    const QFontMetrics titleFm(MakeFont(s.TitleFont));
    const QFontMetrics footFm(MakeFont(s.FootFont));
    const QFontMetrics axisTitleFm(MakeFont(s.LeftAxis.TitleFont));
    const QFontMetrics labelFm(LabelFont());
    const int labelHeight = labelFm.height();

    // Vertical: title at the top, foot at the bottom, the legend above the foot, the bottom axis
    // labels above the legend; the plot area takes what is left.
    l.TitleTop = l.ChartRect.top();
    l.TitleLines = CentredLines(s.Title, titleFm, l.ChartRect, l.TitleTop);
    // The next free row lies below the title lines, plus TitleGap only when there is a title.
    int top = l.TitleTop + static_cast<int>(s.Title.size()) * titleFm.height();
    if (!s.Title.isEmpty()) {
        top += TitleGap;
    }
    // The foot lines end on ChartRect's inclusive bottom row, and FootTop is where the first of
    // them starts.
    l.FootTop = l.ChartRect.bottom() + 1 - static_cast<int>(s.Foot.size()) * footFm.height();
    LayoutFoot(model, l);
    int below = l.FootTop - BlockGap;

    const auto legendSeries = model.LegendSeries();
    if (!legendSeries.empty()) {
        const int symbolWidth = LegendSymbolWidth(model, labelFm);
        int entriesWidth = 0;
        for (const TChartSeries* series : legendSeries) {
            if (entriesWidth > 0) {
                entriesWidth += LegendEntryGap;
            }
            entriesWidth +=
                symbolWidth + LegendInnerGap + labelFm.horizontalAdvance(series->Settings().Title);
        }
        // The box is the entries plus an inner gap and a one-pixel frame on each side.
        const int boxWidth = entriesWidth + 2 * (LegendInnerGap + 1);
        const int boxHeight = labelHeight + 2 * (LegendPadding + 1);
        // The shadow below the box is kept clear of the gap above the foot.
        const int boxBottom = l.FootTop - BlockGap - LegendShadow;
        // Centred, then moved right by a tenth of the spare width (none when there is none).
        const int spare = l.ChartRect.width() - boxWidth;
        // For a spare width of 100, the box starts 50 + 10 pixels in. For a spare of -20, it
        // starts 10 pixels left of ChartRect and overflows evenly on both sides.
        const int boxLeft =
            l.ChartRect.left() + spare / 2 + std::max(0, spare) * LegendOffsetPercent / 100;
        l.Legend = QRect(boxLeft, boxBottom - boxHeight, boxWidth, boxHeight);
        below = l.Legend.top() - BlockGap;

        const int textTop = l.Legend.top() + 1 + LegendPadding;
        l.LegendMiddle = textTop + labelHeight / 2;
        int x = l.Legend.left() + 1 + LegendInnerGap;
        for (const TChartSeries* series : legendSeries) {
            TLegendEntry entry;
            entry.Series = SeriesIndex(model, series);
            entry.SymbolLeft = x;
            entry.SymbolWidth = symbolWidth;
            // The bar swatch sits 2 pixels inside the text row at the top and the bottom.
            entry.Swatch = QRect(x, textTop + 2, symbolWidth, labelHeight - 4);
            // This is the middle column of the symbol, on the legend's line-symbol row.
            entry.PointerCentre = QPoint(x + (symbolWidth - 1) / 2, l.LegendMiddle);
            x += symbolWidth + LegendInnerGap;
            const QString& title = series->Settings().Title;
            entry.Text = TTextLine{title, QPoint(x, textTop + labelFm.ascent())};
            x += labelFm.horizontalAdvance(title) + LegendEntryGap;
            l.LegendEntries.push_back(entry);
        }
    }

    // Half a label height of room above the plot lets the top label, centred on its tick, fit
    // below the title.
    const int plotTop = top + labelHeight / 2 + 1;
    // Below the plot's bottom row: the rest of the axis line, the ticks, the gap, the labels.
    const int plotBottom = below - labelHeight - LabelGap - TickLength - (AxisLineWidth - 1);

    // The left axis label step: the smallest whose labels, one text height each, fit.
    const double yRange = l.YMax - l.YMin;
    // The height is kept at least 1, so every step gets a positive pixel size.
    const int plotHeight = std::max(1, plotBottom - plotTop);
    const auto steps = CandidateSteps(yRange, s.LeftAxis.Increment);
    // If no step fits, the widest candidate is used.
    l.LeftStep = steps.back();
    for (double step : steps) {
        // A step is chosen when it gives at least one label height of pixels. For a plot 200
        // pixels high, a range of 100 and labels 25 pixels high, step 10 gives 20 pixels and is
        // rejected, while step 20 gives 40 and is chosen. A range of zero or less takes the first
        // step.
        if (yRange <= 0.0 || plotHeight * step / yRange >= labelHeight) {
            l.LeftStep = step;
            break;
        }
    }

    // Horizontal: the rotated axis title, the left labels, the ticks, the axis line.
    l.AxisTitleLeft = l.ChartRect.left() + 1;
    int labelsRight = l.AxisTitleLeft;
    if (!s.LeftAxis.Title.isEmpty()) {
        // The rotated title takes its font height across.
        labelsRight += axisTitleFm.height() + AxisTitleGap;
    }
    int widestLabel = 0;
    // Only the labels drawn at the chosen step count toward the width.
    for (double v : StepValues(l.YMin, l.YMax, l.LeftStep, s.LeftAxis.LabelsOnAxis)) {
        widestLabel = std::max(widestLabel, labelFm.horizontalAdvance(FormatAxisNumber(v)));
    }
    labelsRight += widestLabel;
    // The plot's left edge lies past the labels, the gap, the tick and the part of the axis line
    // outside the plot.
    const int plotLeft = labelsRight + LabelGap + TickLength + AxisLineWidth - 1;
    const int plotRight = l.ChartRect.right();
    l.Plot = QRect(QPoint(plotLeft, plotTop),
                   QPoint(std::max(plotLeft, plotRight), std::max(plotTop, plotBottom)));

    // The bottom axis step in numeric mode: the smallest whose labels do not crowd each other.
    const double xRange = l.XMax - l.XMin;
    const auto xSteps = CandidateSteps(xRange, s.BottomAxis.Increment);
    l.BottomStep = xSteps.back();
    for (double step : xSteps) {
        int widest = 0;
        // Both ends are included here whatever the setting, so the test errs toward wider steps.
        for (double v : StepValues(l.XMin, l.XMax, step, true)) {
            widest = std::max(widest, labelFm.horizontalAdvance(FormatAxisNumber(v)));
        }
        // A step needs 1.2 widest labels plus one pixel between ticks. This matches the crowding
        // rule's 10 percent claim on each side, so labels at this step are not dropped as crowded.
        if (xRange <= 0.0 || l.Plot.width() * step / xRange >= widest * 1.2 + 1) {
            l.BottomStep = step;
            break;
        }
    }

    // The axes: the ticks just outside the axis lines, then the labels.
    const QRect& plot = l.Plot;
    // The ticks start just outside the axis line. LeftMarks and BottomMarks read these two values,
    // so they must be set first.
    l.LeftTickRight = plot.left() - AxisLineWidth;
    l.BottomTickTop = plot.bottom() + AxisLineWidth;
    l.LeftMarks = LeftMarks(model, l, labelFm);
    l.BottomMarks = BottomMarks(model, l, labelFm);
    // The minor ticks need the marks, so they come after them.
    l.LeftMinorTicks =
        MinorTicks(l.LeftMarks, l.YMin, l.YMax, [&l](double v) { return l.YPos(v); });
    l.BottomMinorTicks =
        MinorTicks(l.BottomMarks, l.XMin, l.XMax, [&l](double v) { return l.XPos(v); });
    // Both axis lines run AxisLineWidth pixels thick along the plot's edges. Each reaches
    // AxisLineWidth - 1 past the corner, so the two overlap there.
    l.LeftAxisLine = QRect(QPoint(plot.left() - AxisLineWidth + 1, plot.top()),
                           QPoint(plot.left(), plot.bottom() + AxisLineWidth - 1));
    l.BottomAxisLine = QRect(QPoint(plot.left() - AxisLineWidth + 1, plot.bottom()),
                             QPoint(plot.right(), plot.bottom() + AxisLineWidth - 1));

    // The left axis title, rotated to read from bottom to top, centred along the plot's height.
    const int titleWidth = axisTitleFm.horizontalAdvance(s.LeftAxis.Title);
    // Text that rises from bottom to top has its ascent to the left of its baseline, so the
    // baseline lies one ascent in from the left. It starts at the text's lower end, half the
    // text's width below the plot's vertical centre.
    l.AxisTitleOrigin = QPoint(l.AxisTitleLeft + axisTitleFm.ascent(),
                               plot.top() + (plot.height() + titleWidth) / 2);
    return l;
}

namespace {

// The space between two neighbouring bars' centres.
double BarSlot(const TChartLayout& layout, const TChartSeries& series) {
    // For a plot 300 pixels wide with 5 points, the slot is 50. A series with no points gets the
    // whole axis.
    const int axisLength = layout.Plot.right() - layout.Plot.left();
    return static_cast<double>(axisLength) / (series.Count() + 1);
}

} // namespace

int BarOffset(const TChartLayout& layout, const TChartSeries& series) {
    // The product is truncated toward zero.
    return static_cast<int>(BarSlot(layout, series) * series.Settings().BarOffsetPercent / 100.0);
}

int BarWidth(const TChartLayout& layout, const TChartSeries& series) {
    const double slot = BarSlot(layout, series);
    // For a 50-pixel slot and BarWidthPercent 70, this gives 35, which is evened to 34. The width
    // is never below 2.
    int width = static_cast<int>(slot * series.Settings().BarWidthPercent / 100.0);
    width -= width % 2;
    return std::max(2, width);
}

} // namespace chart
