// The three profile charts as models, apart from any widget: the general-life and work/study
// profiles as pairs of line series (ideal and real) over the seven scales, and the emotional
// scores as bars; how a motivational profile fills them. Qt Gui only, so a program without a
// display draws them too.
#pragma once

#include "chart/ChartModel.h"
#include "record/Record.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace profile {

// The models of the three charts and their five series, wherever the models live: in the
// widgets of the main window, or on their own for drawing without a window.
struct TProfileModels {
    chart::TChartModel* ModelOg = nullptr;
    chart::TChartModel* ModelPa = nullptr;
    chart::TChartModel* ModelE = nullptr;
    chart::TChartSeries* SeriesOgId = nullptr;
    chart::TChartSeries* SeriesOgRe = nullptr;
    chart::TChartSeries* SeriesPaId = nullptr;
    chart::TChartSeries* SeriesPaRe = nullptr;
    chart::TChartSeries* SeriesE = nullptr;
};

// Places of the three charts in the main window; the client areas are 4 pixels smaller each way.
constexpr QRect PlaceOg(0, 0, 512, 400);
constexpr QRect PlacePa(512, 0, 512, 400);
constexpr QRect PlaceE(0, 400, 512, 321);

// The range of scores the charts' value axis shows; a score outside it is drawn off the chart,
// so the programs say so when they read one.
constexpr std::int32_t kChartMinimum = 0;
constexpr std::int32_t kChartMaximum = 13;

// The foot line of a group's mean profile, naming the group size.
QString GroupFootLine(std::size_t groupSize);

// The elements (0-based, in the profile's order) of the scores outside that
// range, for the programs to name with record::ProfileFieldPlace.
std::vector<int> ScoresOutsideCharts(const record::TMotivationalProfile& profile);

// Colours of the ideal and the real scores.
constexpr chart::TColor IdealColor = chart::clRed;
constexpr chart::TColor RealColor = chart::clBlue;

// A name of record/ScoreNames.h (UTF-8) as a chart or a page shows it.
inline QString NameText(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Labels of the four emotional scores, as the emotional chart names its bars (the second and the
// fourth end in a Latin C).
const std::array<QString, record::kEmotionalCount>& EmotionLabels();

// Configures three empty models as ChartOg, ChartPa and ChartE and adds their series.
TProfileModels ConfigureProfileModels(chart::TChartModel& og, chart::TChartModel& pa,
                                      chart::TChartModel& e);

// Empties the five series, then adds the points of a 32-element motivational profile and sets the
// identification line as the foot of each chart, chart by chart. Visibility is left as it is.
void PlotProfile(const TProfileModels& models, const record::TMotivationalProfile& profile,
                 const QString& identification);

// The mean scores of a group, or any other profile that need not be whole numbers.
using TMeanProfile = std::array<double, record::kProfileSize>;

// Plots a profile of means as PlotProfile plots a record's scores.
void PlotMeans(const TProfileModels& models, const TMeanProfile& means, const QString& foot);

// Two profiles on the same three charts, e.g. the means of two groups or of two sessions:
// `First` is drawn as a single profile is, `Second` with dashed lines, pointers outlined on
// white, and hatched bars beside the first's.
struct TComparisonModels {
    TProfileModels First;
    TProfileModels Second;
};

// Configures three empty models as ConfigureProfileModels does, with the second profile's
// series added; the legends name each line series with its profile's tag ("Идеальное, A").
TComparisonModels ConfigureComparisonModels(chart::TChartModel& og, chart::TChartModel& pa,
                                            chart::TChartModel& e, const QString& firstTag,
                                            const QString& secondTag);

void PlotComparison(const TComparisonModels& models, const TMeanProfile& first,
                    const TMeanProfile& second, const QString& foot);

} // namespace profile
