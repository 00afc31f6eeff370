/*
 * Holds the chart's settings and the series it owns, each series keeping its points ordered by X.
 * Every mutating call on the model or a series reports through Changed to one optional handler.
 * LabelSource and LegendSeries pick which series the layout uses for text axis labels and for the
 * legend.
 */
#include "chart/ChartModel.h"

#include <utility>

namespace chart {

// TColor holds red in its lowest byte, then green, then blue. The top byte is ignored, so 0x0000FF
// gives pure red.
QColor ToQColor(TColor color) {
    return {static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
            static_cast<int>((color >> 16) & 0xFFu)};
}

// The result comes after any equal X values, so points with the same X keep the order they were
// added in. For [1, 2, 2, 5] and x = 2 it returns 3. An X at or past the last one is appended
// without a scan.
std::size_t OrderedInsertIndex(const std::vector<double>& xValues, double x) {
    if (xValues.empty() || xValues.back() <= x) {
        return xValues.size();
    }
    // After the last value not greater than x: the first value greater than x, scanning from the
    // end, since the list is ordered.
    std::size_t i = xValues.size();
    while (i > 0 && xValues[i - 1] > x) {
        --i;
    }
    return i;
}

// ---------------------------------------------------------------------------------------------
// TChartSeries

TChartSeries::TChartSeries(TChartModel* owner, TSeriesKind kind, TSeriesSettings settings)
    : Owner(owner), SeriesKind(kind), SeriesSettings(std::move(settings)) {}

void TChartSeries::ClearPoints() {
    SeriesPoints.clear();
    Owner->Changed();
}

// The X list is rebuilt on every call. The returned index is where the point landed, and later
// points move up by one.
std::int32_t TChartSeries::AddPoint(double x, double y, const QString& label, TColor color) {
    std::vector<double> xValues;
    xValues.reserve(SeriesPoints.size());
    for (const TPoint& p : SeriesPoints) {
        xValues.push_back(p.X);
    }
    const std::size_t index = OrderedInsertIndex(xValues, x);
    SeriesPoints.insert(SeriesPoints.begin() + static_cast<std::ptrdiff_t>(index),
                        TPoint{x, y, label, color});
    Owner->Changed();
    return static_cast<std::int32_t>(index);
}

void TChartSeries::SetSettings(const TSeriesSettings& settings) {
    SeriesSettings = settings;
    Owner->Changed();
}

// ---------------------------------------------------------------------------------------------
// TChartModel

TChartModel::~TChartModel() = default;

// Series are held through unique_ptr, so the returned pointer stays valid as the vector grows.
TChartSeries* TChartModel::AddSeries(TSeriesKind kind, const TSeriesSettings& settings) {
    // The constructor is private to the model, so make_unique cannot reach it.
    Series.push_back(std::unique_ptr<TChartSeries>(new TChartSeries(this, kind, settings)));
    Changed();
    return Series.back().get();
}

TChartSeries* TChartModel::AddLineSeries(const TSeriesSettings& settings) {
    return AddSeries(TSeriesKind::skLine, settings);
}

TChartSeries* TChartModel::AddBarSeries(const TSeriesSettings& settings) {
    return AddSeries(TSeriesKind::skBar, settings);
}

void TChartModel::SetSettings(const TChartSettings& settings) {
    ChartSettings = settings;
    Changed();
}

void TChartModel::ReplaceFootText(const QString& line) {
    ChartSettings.Foot.clear();
    ChartSettings.Foot.append(line);
    Changed();
}

void TChartModel::SetChangeHandler(std::function<void()> handler) {
    ChangeHandler = std::move(handler);
}

// Without a handler this does nothing. It is const, so const paths can report too.
void TChartModel::Changed() const {
    if (ChangeHandler) {
        ChangeHandler();
    }
}

const TChartSeries* TChartModel::LabelSource() const {
    for (const auto& s : Series) {
        // Only the first point's label is checked to decide label mode.
        if (s->Settings().Visible && !s->Points().empty() && !s->Points().front().Label.isEmpty()) {
            return s.get();
        }
    }
    return nullptr;
}

std::vector<const TChartSeries*> TChartModel::LegendSeries() const {
    std::vector<const TChartSeries*> result;
    // The list is empty while the legend is hidden. Otherwise it holds the visible series in the
    // order they were added.
    if (!ChartSettings.LegendVisible) {
        return result;
    }
    for (const auto& s : Series) {
        if (s->Settings().Visible) {
            result.push_back(s.get());
        }
    }
    return result;
}

} // namespace chart
