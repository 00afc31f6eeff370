// Record -> the three chart pictures. The charts are the program's own profile
// chart models, drawn by the routine that paints the screen into images of the
// charts' client sizes: what Save takes of the main window. No widget is
// involved, so any thread may draw; a TChartPictures serves one thread at a
// time, and keeps each chart's background from one picture to the next.
#pragma once

#include "chart/ChartModel.h"
#include "chart/ChartRenderer.h"
#include "profile/ProfileModels.h"
#include "record/Record.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace milman_report {

// The pictures of ChartOg, ChartPa and ChartE, in this order.
using TReportPictures = std::array<QImage, 3>;

class TChartPictures {
public:
    TChartPictures();
    TChartPictures(const TChartPictures&) = delete;
    TChartPictures& operator=(const TChartPictures&) = delete;

    // The charts of one respondent, as Open shows them: the foot of each chart
    // is the identification line (line 1, as UTF-8).
    TReportPictures Draw(const record::TMotivationalProfile& profile,
                         const QString& identification);

    // The same charts with the group's mean scores (not rounded) and `foot`.
    TReportPictures DrawMeans(const std::array<double, record::kProfileSize>& means,
                              const QString& foot);

private:
    TReportPictures Render();

    chart::TChartModel og_;
    chart::TChartModel pa_;
    chart::TChartModel e_;
    profile::TProfileModels models_;
    std::array<chart::TChartRenderer, 3> renderers_;
};

// Chart drawers for the threads of a work pool: each task borrows one for as
// long as it draws, so no two threads share one, and at most as many exist as
// tasks have ever drawn at once.
class TChartPicturesPool {
public:
    class TLease {
    public:
        TLease(TChartPicturesPool& pool, std::unique_ptr<TChartPictures> pictures)
            : pool_(pool), pictures_(std::move(pictures)) {}
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        ~TLease() { pool_.Return(std::move(pictures_)); }
        TChartPictures& operator*() const { return *pictures_; }
        TChartPictures* operator->() const { return pictures_.get(); }

    private:
        TChartPicturesPool& pool_;
        std::unique_ptr<TChartPictures> pictures_;
    };

    TLease Borrow();

private:
    void Return(std::unique_ptr<TChartPictures> pictures);

    std::mutex mutex_;
    std::vector<std::unique_ptr<TChartPictures>> idle_;
};

} // namespace milman_report
