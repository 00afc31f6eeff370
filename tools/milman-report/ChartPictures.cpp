#include "tools/milman-report/ChartPictures.h"

#include "chart/Chart.h"

#include <utility>
#include <vector>

namespace batch {
namespace {

// Sets the Y value of every point of `series` to means[first + k] for its k-th
// point, keeping its X, label and colour.
void SetMeans(chart::TChartSeries* series, const std::array<double, profile::kProfileSize>& means,
              std::size_t first) {
    struct TPoint {
        double X;
        QString Label;
        chart::TColor Color;
    };
    std::vector<TPoint> points;
    points.reserve(static_cast<std::size_t>(series->Count()));
    for (int i = 0; i < series->Count(); ++i) {
        points.push_back({series->XValue(i), series->Label(i), series->PointColor(i)});
    }
    series->ClearPoints();
    for (std::size_t k = 0; k < points.size(); ++k) {
        series->AddPoint(points[k].X, means.at(first + k), points[k].Label, points[k].Color);
    }
}

} // namespace

TChartPictures::TChartPictures() : charts_(profile::CreateProfileCharts(&owner_)) {}

TReportPictures TChartPictures::Draw(const profile::TMotivationalProfile& profile,
                                     const QString& identification) {
    profile::PlotProfile(charts_, profile, identification);
    return Render();
}

TReportPictures TChartPictures::DrawMeans(const std::array<double, profile::kProfileSize>& means,
                                          const QString& foot) {
    // Plotting a profile sets up every point's place, label and colour; the
    // means then replace the values.
    profile::PlotProfile(charts_, profile::TMotivationalProfile{}, foot);
    SetMeans(charts_.SeriesOgId, means, 0);
    SetMeans(charts_.SeriesOgRe, means, 7);
    SetMeans(charts_.SeriesPaId, means, 14);
    SetMeans(charts_.SeriesPaRe, means, 21);
    SetMeans(charts_.SeriesE, means, 28);
    return Render();
}

TReportPictures TChartPictures::Render() const {
    return {charts_.ChartOg->RenderClient(), charts_.ChartPa->RenderClient(),
            charts_.ChartE->RenderClient()};
}

QString GroupFootLine(std::size_t groupSize) {
    return QStringLiteral("Средние баллы группы, n = %1").arg(groupSize);
}

} // namespace batch
