#include "chart/Chart.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace chart {

namespace {

// Colours of the sunken window edge.
constexpr TColor clHighlight = 0xFFFFFF;
constexpr TColor clShadow = 0x808080;
constexpr TColor clDarkShadow = 0x404040;
constexpr TColor clLight = 0xC8D0D4;

QStringList Texts(const std::vector<TAxisMark>& marks) {
    QStringList texts;
    for (const TAxisMark& mark : marks) {
        texts.append(mark.Text);
    }
    return texts;
}

} // namespace

TChart::TChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    ChartModel.SetChangeHandler([this] { update(); });
}

TChart::~TChart() = default;

QPoint TChart::ScreenClientOrigin() const {
    return mapToGlobal(QPoint(BorderWidth, BorderWidth));
}

int TChart::ClientWidth() const {
    return ChartClientSize(size()).width();
}

int TChart::ClientHeight() const {
    return ChartClientSize(size()).height();
}

TChartLayout TChart::Layout() const {
    return LayoutChart(ChartModel, ChartClientSize(size()));
}

int TChart::BarWidth(const TChartSeries& series) const {
    return chart::BarWidth(Layout(), series);
}

QStringList TChart::BottomAxisLabelTexts() const {
    return Texts(Layout().BottomMarks);
}

QStringList TChart::LeftAxisLabelTexts() const {
    return Texts(Layout().LeftMarks);
}

QImage TChart::RenderClient() const {
    return Renderer.Render(ChartModel, ChartClientSize(size()));
}

void TChart::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int w = width();
    const int h = height();
    // The sunken window edge: shadow and dark shadow above and to the left, highlight and light
    // below and to the right.
    painter.setPen(ToQColor(clShadow));
    painter.drawLine(0, 0, w - 2, 0);
    painter.drawLine(0, 0, 0, h - 2);
    painter.setPen(ToQColor(clDarkShadow));
    painter.drawLine(1, 1, w - 3, 1);
    painter.drawLine(1, 1, 1, h - 3);
    painter.setPen(ToQColor(clHighlight));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.setPen(ToQColor(clLight));
    painter.drawLine(1, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, 1, w - 2, h - 2);
    const QImage client = RenderClient();
    if (!client.isNull()) {
        painter.drawImage(BorderWidth, BorderWidth, client);
    }
}

} // namespace chart
