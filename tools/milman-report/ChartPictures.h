// Record -> the three chart pictures. The charts are the program's own profile
// charts, kept off the screen, and the pictures are their client areas rendered
// by the routine that paints the screen: what Save takes of the main window.
// Widgets paint on the GUI thread only, so one TChartPictures lives on it.
#pragma once

#include "profile/Charts.h"
#include "profile/Record.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>

namespace batch {

// The pictures of ChartOg, ChartPa and ChartE, in this order.
using TReportPictures = std::array<QImage, 3>;

class TChartPictures {
public:
    TChartPictures();
    TChartPictures(const TChartPictures&) = delete;
    TChartPictures& operator=(const TChartPictures&) = delete;

    // The charts of one respondent, as Open shows them: the foot of each chart
    // is the identification line (line 1, as UTF-8).
    TReportPictures Draw(const profile::TMotivationalProfile& profile,
                         const QString& identification);

    // The same charts with the group's mean scores (not rounded) and `foot`.
    TReportPictures DrawMeans(const std::array<double, profile::kProfileSize>& means,
                              const QString& foot);

private:
    TReportPictures Render() const;

    QWidget owner_; // never shown: the charts are only rendered into images
    profile::TProfileCharts charts_;
};

// The foot line of the group profile, naming the group size.
QString GroupFootLine(std::size_t groupSize);

} // namespace batch
