#include "chart/Chart.h"

#include "chart/ChartPaint.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
    // Tab reaches the chart, so that a screen reader can read its description.
    setFocusPolicy(Qt::TabFocus);
    ChartModel.SetChangeHandler([this] { update(); });
}

TChart::~TChart() = default;

QPoint TChart::ScreenClientOrigin() const {
    return mapToGlobal(QPoint(BorderWidth, BorderWidth));
}

void TChart::SetZoom(QSize designSize, double zoom) {
    ZoomDesignSize = designSize;
    ZoomFactor = zoom;
    resize(QSize(static_cast<int>(std::lround(designSize.width() * zoom)),
                 static_cast<int>(std::lround(designSize.height() * zoom))));
    update();
}

QSize TChart::DesignSize() const {
    return ZoomFactor == 1.0 ? size() : ZoomDesignSize;
}

int TChart::ClientWidth() const {
    return ChartClientSize(DesignSize()).width();
}

int TChart::ClientHeight() const {
    return ChartClientSize(DesignSize()).height();
}

TChartLayout TChart::Layout() const {
    return LayoutChart(ChartModel, ChartClientSize(DesignSize()));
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
    return Renderer.Render(ChartModel, ChartClientSize(DesignSize()));
}

namespace {

// A value as a listener wants it: whole numbers as they are, others to two
// decimals (a group's mean scores).
QString SpokenValue(double value) {
    return value == std::round(value) ? QString::number(value, 'f', 0)
                                      : QString::number(value, 'f', 2);
}

} // namespace

QString TChart::Description() const {
    const TChartSeries* labels = ChartModel.LabelSource();
    // A series is named as the legend names it; one the legend leaves out
    // (the bars, whose points carry their own labels) is not.
    const std::vector<const TChartSeries*> legend = ChartModel.LegendSeries();
    QStringList series;
    for (int s = 0; s < ChartModel.SeriesCount(); ++s) {
        const TChartSeries& one = *ChartModel.SeriesAt(s);
        if (!one.Settings().Visible || one.Count() == 0) {
            continue;
        }
        QStringList points;
        for (int i = 0; i < one.Count(); ++i) {
            QString label = one.Label(i);
            if (label.isEmpty() && labels != nullptr && i < labels->Count()) {
                label = labels->Label(i);
            }
            const QString value = SpokenValue(one.YValue(i));
            points << (label.isEmpty() ? value : label.trimmed() + QLatin1Char(' ') + value);
        }
        const QString joined = points.join(QStringLiteral(", "));
        const bool named = std::find(legend.begin(), legend.end(), &one) != legend.end() &&
                           !one.Settings().Title.isEmpty();
        series << (named ? one.Settings().Title + QStringLiteral(": ") + joined : joined);
    }
    // Then the foot, as the chart shows it under the drawing: whose scores
    // they are, or the group's n.
    const QString foot = ChartModel.Settings().Foot.join(QLatin1Char(' ')).simplified();
    const QString drawn = series.join(QStringLiteral("; "));
    return foot.isEmpty() ? drawn : drawn + QStringLiteral(". ") + foot;
}

void TChart::UpdateAccessibleText() {
    const QString name = ChartModel.Settings().Title.join(QLatin1Char(' '));
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    const QString description = Description();
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
}

void TChart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TChart::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TChart::paintEvent(QPaintEvent* /*event*/) {
    UpdateAccessibleText();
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
    // With the focus, the edge is drawn in the palette's highlight colour; the
    // client area, which is what Save takes, stays as it is.
    if (hasFocus()) {
        const QColor focus = palette().color(QPalette::Highlight);
        painter.fillRect(0, 0, w, BorderWidth, focus);
        painter.fillRect(0, h - BorderWidth, w, BorderWidth, focus);
        painter.fillRect(0, 0, BorderWidth, h, focus);
        painter.fillRect(w - BorderWidth, 0, BorderWidth, h, focus);
    }
    const QSize client = ChartClientSize(DesignSize());
    if (client.isEmpty()) {
        return;
    }
    // At zoom 1 on a screen of one device pixel per pixel, the screen shows
    // the very image Save takes. Zoomed, or on a screen of finer pixels, the
    // chart is drawn as vectors at that scale, so that lines and letters stay
    // sharp; the client area is clipped as the image would be.
    if (ZoomFactor == 1.0 && devicePixelRatioF() == 1.0) {
        painter.drawImage(BorderWidth, BorderWidth, RenderClient());
        return;
    }
    const QSize shown = ChartClientSize(size());
    painter.translate(BorderWidth, BorderWidth);
    painter.setClipRect(QRect(QPoint(0, 0), shown));
    painter.scale(static_cast<double>(shown.width()) / client.width(),
                  static_cast<double>(shown.height()) / client.height());
    PaintChart(painter, ChartModel, client);
}

} // namespace chart
