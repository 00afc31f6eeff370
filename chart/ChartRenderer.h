// Renders charts into images, drawing the background layer (ChartPaint.h) only when something it
// depends on has changed. Charts of many respondents differ only in their foot line and their
// points, so a run of them draws the frame, title, legend, axes and grid once and then draws each
// chart's foot and series on top of that picture. The picture a chart is drawn on is kept too:
// once the caller has let go of the last chart, only the bytes its foot and series changed are
// put back, instead of copying the whole background for every chart. The images are pixel for
// pixel those of RenderChart().
//
// One renderer keeps one background: use one renderer per chart kind (and per thread).
#pragma once

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace chart {

class TChartRenderer {
public:
    // The chart drawn into a new RGB32 image of the given size (null for an empty size).
    QImage Render(const TChartModel& model, QSize size);

    // How often the background has been drawn so far.
    int BackgroundsPainted() const { return BackgroundCount; }

private:
    // Everything the background layer and the layout depend on: the size, the settings with
    // the foot's text left out (its line count stays: it moves the plot), the series' kinds and
    // settings, and which series lends the bottom axis its labels, with those labels.
    struct TBackgroundKey {
        QSize Size;
        TChartSettings Settings;
        std::vector<std::pair<TSeriesKind, TSeriesSettings>> Series;
        int LabelSource = -1;
        std::vector<std::pair<double, QString>> Labels;

        bool operator==(const TBackgroundKey&) const = default;
    };

    static TBackgroundKey KeyOf(const TChartModel& model, QSize size);

    std::optional<TBackgroundKey> Key;
    TChartLayout Layout;
    QImage Background;
    // The last chart: the background with its foreground drawn on.
    QImage Canvas;
    int BackgroundCount = 0;
};

} // namespace chart
