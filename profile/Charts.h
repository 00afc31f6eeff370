// The three profile charts of the main window: the chart widgets around the profile models.
#pragma once

#include "chart/Chart.h"
#include "profile/ProfileModels.h"

#include <QString>
#include <QWidget>

namespace profile {

struct TProfileCharts {
    chart::TChart* ChartOg = nullptr;
    chart::TChart* ChartPa = nullptr;
    chart::TChart* ChartE = nullptr;
    TProfileModels Models; // the charts' own models and their series
};

// Creates the three charts as children of parent (which owns them) at their fixed places, fully
// configured and hidden.
TProfileCharts CreateProfileCharts(QWidget* parent);

// PlotProfile on the charts' models.
void PlotProfile(const TProfileCharts& charts, const record::TMotivationalProfile& profile,
                 const QString& identification);

// Makes ChartOg, ChartPa and ChartE visible, in this order.
void ShowCharts(const TProfileCharts& charts);

} // namespace profile
