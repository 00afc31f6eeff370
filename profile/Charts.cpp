/*
 * Creates the main window's three chart widgets, each owning a model, and hands those models to
 * ConfigureProfileModels. Plotting then goes through the models, while the widgets only need
 * placing and showing.
 */
#include "profile/Charts.h"

namespace profile {

TProfileCharts CreateProfileCharts(QWidget* parent) {
    TProfileCharts charts;
    const auto makeChart = [parent](const QRect& place) {
        auto* c = new chart::TChart(parent);
        c->setGeometry(place);
        // The charts stay hidden until ShowCharts, so empty charts never appear.
        c->hide();
        return c;
    };
    charts.ChartOg = makeChart(PlaceOg);
    charts.ChartPa = makeChart(PlacePa);
    charts.ChartE = makeChart(PlaceE);
    charts.Models = ConfigureProfileModels(charts.ChartOg->Model(), charts.ChartPa->Model(),
                                           charts.ChartE->Model());
    return charts;
}

void PlotProfile(const TProfileCharts& charts, const record::TMotivationalProfile& profile,
                 const QString& identification) {
    PlotProfile(charts.Models, profile, identification);
}

void ShowCharts(const TProfileCharts& charts) {
    charts.ChartOg->show();
    charts.ChartPa->show();
    charts.ChartE->show();
}

} // namespace profile
