#include "tools/milman-report/ChartPictures.h"

#include "chart/ChartLayout.h"

#include <span>
#include <utility>
#include <vector>

namespace batch {
namespace {

// Sets the Y value of every point of `series` to values[k] for its k-th point,
// keeping its X, label and colour.
void SetValues(chart::TChartSeries* series, std::span<const double> values) {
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
        series->AddPoint(points[k].X, values[k], points[k].Label, points[k].Color);
    }
}

const QSize ClientOg = chart::ChartClientSize(profile::PlaceOg.size());
const QSize ClientPa = chart::ChartClientSize(profile::PlacePa.size());
const QSize ClientE = chart::ChartClientSize(profile::PlaceE.size());

} // namespace

TChartPictures::TChartPictures() : models_(profile::ConfigureProfileModels(og_, pa_, e_)) {}

TReportPictures TChartPictures::Draw(const profile::TMotivationalProfile& profile,
                                     const QString& identification) {
    profile::PlotProfile(models_, profile, identification);
    return Render();
}

TReportPictures TChartPictures::DrawMeans(const std::array<double, profile::kProfileSize>& means,
                                          const QString& foot) {
    // Plotting a profile sets up every point's place, label and colour; the
    // means then replace the values.
    profile::PlotProfile(models_, profile::TMotivationalProfile{}, foot);
    using profile::ProfilePart;
    using profile::TProfilePart;
    SetValues(models_.SeriesOgId, ProfilePart(means, TProfilePart::GeneralIdeal));
    SetValues(models_.SeriesOgRe, ProfilePart(means, TProfilePart::GeneralReal));
    SetValues(models_.SeriesPaId, ProfilePart(means, TProfilePart::WorkIdeal));
    SetValues(models_.SeriesPaRe, ProfilePart(means, TProfilePart::WorkReal));
    SetValues(models_.SeriesE, ProfilePart(means, TProfilePart::Emotional));
    return Render();
}

TReportPictures TChartPictures::Render() {
    return {renderers_[0].Render(og_, ClientOg), renderers_[1].Render(pa_, ClientPa),
            renderers_[2].Render(e_, ClientE)};
}

TChartPicturesPool::TLease TChartPicturesPool::Borrow() {
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<TChartPictures> pictures = std::move(idle_.back());
            idle_.pop_back();
            return {*this, std::move(pictures)};
        }
    }
    return {*this, std::make_unique<TChartPictures>()};
}

void TChartPicturesPool::Return(std::unique_ptr<TChartPictures> pictures) {
    if (pictures) {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(pictures));
    }
}

QString GroupFootLine(std::size_t groupSize) {
    return QStringLiteral("Средние баллы группы, n = %1").arg(groupSize);
}

} // namespace batch
