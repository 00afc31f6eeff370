// The three profile charts of the main window: the general-life and work/study profiles as pairs of
// line series (ideal and real) over the seven scales, and the emotional scores as bars.
#pragma once

#include "chart/Chart.h"
#include "record/Record.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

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

struct TProfileCharts {
    chart::TChart* ChartOg = nullptr;
    chart::TChart* ChartPa = nullptr;
    chart::TChart* ChartE = nullptr;
    chart::TChartSeries* SeriesOgId = nullptr;
    chart::TChartSeries* SeriesOgRe = nullptr;
    chart::TChartSeries* SeriesPaId = nullptr;
    chart::TChartSeries* SeriesPaRe = nullptr;
    chart::TChartSeries* SeriesE = nullptr;

    TProfileModels Models() const;
};

// Places of the three charts in the main window; the client areas are 4 pixels smaller each way.
constexpr QRect PlaceOg(0, 0, 512, 400);
constexpr QRect PlacePa(512, 0, 512, 400);
constexpr QRect PlaceE(0, 400, 512, 321);

// Colours of the ideal and the real scores.
constexpr chart::TColor IdealColor = chart::clRed;
constexpr chart::TColor RealColor = chart::clBlue;

// Configures three empty models as ChartOg, ChartPa and ChartE and adds their series.
TProfileModels ConfigureProfileModels(chart::TChartModel& og, chart::TChartModel& pa,
                                      chart::TChartModel& e);

// Creates the three charts as children of parent (which owns them) at their fixed places, fully
// configured and hidden.
TProfileCharts CreateProfileCharts(QWidget* parent);

// Empties the five series, then adds the points of a 32-element motivational profile and sets the
// identification line as the foot of each chart, chart by chart. Visibility is left as it is.
void PlotProfile(const TProfileModels& models, const TMotivationalProfile& profile,
                 const QString& identification);
void PlotProfile(const TProfileCharts& charts, const TMotivationalProfile& profile,
                 const QString& identification);

// Makes ChartOg, ChartPa and ChartE visible, in this order.
void ShowCharts(const TProfileCharts& charts);

} // namespace profile
