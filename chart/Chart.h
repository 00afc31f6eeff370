// The chart widget: a thin shell around a chart model. Its client area (the panel inside the
// 2-pixel sunken window border) is the model drawn by the one paint routine into an image; the
// screen shows exactly that image, so RenderClient() is what the user sees.
#pragma once

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartRenderer.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

namespace chart {

class TChart : public QWidget {
    Q_OBJECT
public:
    // Width of the sunken window border around the client area.
    static constexpr int BorderWidth = ChartBorderWidth;

    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    TChartModel& Model() { return ChartModel; }
    const TChartModel& Model() const { return ChartModel; }

    TChartSeries* AddLineSeries(const TSeriesSettings& settings) {
        return ChartModel.AddLineSeries(settings);
    }
    TChartSeries* AddBarSeries(const TSeriesSettings& settings) {
        return ChartModel.AddBarSeries(settings);
    }
    int SeriesCount() const { return ChartModel.SeriesCount(); }
    TChartSeries* SeriesAt(int i) const { return ChartModel.SeriesAt(i); }

    const TChartSettings& Settings() const { return ChartModel.Settings(); }
    void SetSettings(const TChartSettings& settings) { ChartModel.SetSettings(settings); }

    // Empties the foot text and adds this one line.
    void ReplaceFootText(const QString& line) { ChartModel.ReplaceFootText(line); }

    // Shows the chart `zoom` times as large as `designSize`, the widget's size
    // at zoom 1, drawn as vectors at that scale. Everything else (the layout,
    // RenderClient and so Save's pictures, the axis labels) stays at the
    // design size: the zoom is the screen's alone.
    void SetZoom(QSize designSize, double zoom);
    double Zoom() const { return ZoomFactor; }

    QPoint ScreenClientOrigin() const;
    int ClientWidth() const;
    int ClientHeight() const;

    // The client area exactly as the screen shows it.
    QImage RenderClient() const;

    TChartLayout Layout() const;
    // Width in pixels of each bar of a bar series (even).
    int BarWidth(const TChartSeries& series) const;
    // The labels the axes show at the current size, in drawing order.
    QStringList BottomAxisLabelTexts() const;
    QStringList LeftAxisLabelTexts() const;

    // What the chart shows, in words for a screen reader: each visible series'
    // title and its points' labels and values, such as "Идеальное: П 6, К 9, …;
    // Реальное: …", then its foot line (whose scores, or the group's n). It is
    // the chart's accessible description, and its title the accessible name,
    // both renewed whenever the chart is painted.
    QString Description() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The edge shows whether the chart has the focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateAccessibleText();

private:
    // The size the chart is laid out at: the widget's own at zoom 1.
    QSize DesignSize() const;

    TChartModel ChartModel;
    double ZoomFactor = 1.0;
    QSize ZoomDesignSize;
    // Keeps the background of the last picture; screen and snapshot draw through it alike.
    mutable TChartRenderer Renderer;
};

} // namespace chart
