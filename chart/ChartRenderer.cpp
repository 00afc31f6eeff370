#include "chart/ChartRenderer.h"

#include "chart/ChartPaint.h"

#include <QPainter>

namespace chart {

TChartRenderer::TBackgroundKey TChartRenderer::KeyOf(const TChartModel& model, QSize size) {
    TBackgroundKey key;
    key.Size = size;
    key.Settings = model.Settings();
    for (QString& line : key.Settings.Foot) {
        line.clear();
    }
    const TChartSeries* source = model.LabelSource();
    key.Series.reserve(static_cast<std::size_t>(model.SeriesCount()));
    for (int i = 0; i < model.SeriesCount(); ++i) {
        const TChartSeries* series = model.SeriesAt(i);
        key.Series.emplace_back(series->Kind(), series->Settings());
        if (series == source) {
            key.LabelSource = i;
        }
    }
    if (source != nullptr) {
        key.Labels.reserve(source->Points().size());
        for (const auto& point : source->Points()) {
            key.Labels.emplace_back(point.X, point.Label);
        }
    }
    return key;
}

QImage TChartRenderer::Render(const TChartModel& model, QSize size) {
    TBackgroundKey key = KeyOf(model, size);
    if (!Key || !(*Key == key)) {
        Key.reset();
        Layout = LayoutChart(model, size);
        Background = QImage(size, QImage::Format_RGB32);
        if (Background.isNull()) {
            return Background;
        }
        QPainter painter(&Background);
        PaintBackground(painter, model, Layout);
        painter.end();
        ++BackgroundCount;
        Key = std::move(key);
    } else {
        LayoutFoot(model, Layout);
    }
    // The copy shares the background's pixels until the painter detaches it.
    QImage image = Background;
    QPainter painter(&image);
    PaintForeground(painter, model, Layout);
    return image;
}

} // namespace chart
