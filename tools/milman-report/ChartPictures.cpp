/*
 * Turns a profile, or a group's means, into the three chart images, and lends drawers to worker
 * threads. Draw and DrawMeans fill og_, pa_ and e_ through models_, then Render paints each with
 * its own renderer. The pool reuses the drawer returned last and builds a new one only when none
 * is idle.
 */
#include "tools/milman-report/ChartPictures.h"

#include "chart/ChartLayout.h"

#include <utility>

namespace milman_report {
namespace {

// Computed once, from the size of each chart's place in the profile layout.
const QSize ClientOg = chart::ChartClientSize(profile::PlaceOg.size());
const QSize ClientPa = chart::ChartClientSize(profile::PlacePa.size());
const QSize ClientE = chart::ChartClientSize(profile::PlaceE.size());

} // namespace

TChartPictures::TChartPictures() : models_(profile::ConfigureProfileModels(og_, pa_, e_)) {}

TReportPictures TChartPictures::Draw(const record::TMotivationalProfile& profile,
                                     const QString& identification) {
    profile::PlotProfile(models_, profile, identification);
    return Render();
}

TReportPictures TChartPictures::DrawMeans(const std::array<double, record::kProfileSize>& means,
                                          const QString& foot) {
    profile::PlotMeans(models_, means, foot);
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
    // Built outside the lock, so other threads can borrow and return meanwhile.
    return {*this, std::make_unique<TChartPictures>()};
}

void TChartPicturesPool::Return(std::unique_ptr<TChartPictures> pictures) {
    if (pictures) {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(pictures));
    }
}

} // namespace milman_report
