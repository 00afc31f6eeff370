// What a chart shows: its settings (titles, foot, axes, legend, colours, fonts, margins, bevels)
// and its series with their points. Everything that decides the picture is here; where each part
// goes is worked out by ChartLayout.h, and ChartPaint.h draws it on any QPainter.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace chart {

// Colour value 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;

QColor ToQColor(TColor color);

enum class TPointerStyle { psTriangle, psRectangle };

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

enum class TSeriesKind { skLine, skBar };

struct TFontStyle {
    QString Family = QStringLiteral("Arial");
    int PixelSize = 11;
    TColor Color = clBlack;

    bool operator==(const TFontStyle&) const = default;
};

struct TAxisSettings {
    double Minimum = 0.0;
    double Maximum = 10.0;
    double Increment = 0.0;   // 0: the chart picks the smallest step whose labels fit
    bool LabelsOnAxis = true; // numeric labels at the axis ends are drawn
    QString Title;
    TFontStyle TitleFont{QStringLiteral("Arial"), 13, clBlack};

    bool operator==(const TAxisSettings&) const = default;
};

struct TChartSettings {
    QStringList Title;
    QStringList Foot;
    TFontStyle TitleFont{QStringLiteral("Arial"), 13, clBlue};
    TFontStyle FootFont{QStringLiteral("Arial"), 13, clBlue};
    // Margins in percent of the drawing area's width (left, right) or height (top, bottom).
    int MarginLeft = 3;
    int MarginTop = 4;
    int MarginRight = 3;
    int MarginBottom = 4;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    TBevelCut BevelInner = TBevelCut::bvNone;
    TAxisSettings LeftAxis;
    TAxisSettings BottomAxis;
    bool LegendVisible = true;
    int LegendColorWidth = 25; // symbol width in percent of the widest legend text

    bool operator==(const TChartSettings&) const = default;
};

struct TSeriesSettings {
    QString Title;
    TColor SeriesColor = clRed;
    bool Visible = true;
    bool PointerVisible = true;
    TPointerStyle PointerStyle = TPointerStyle::psRectangle;
    int PointerHorizSize = 3; // pixels from the centre to the edge
    int PointerVertSize = 3;
    int BarWidthPercent = 70;
    // How a second profile on the same chart is told apart from the first: a
    // dashed line, pointers outlined on white, bars shifted sideways by a
    // percentage of the space between two points and hatched on white.
    bool LineDashed = false;
    bool PointerHollow = false;
    int BarOffsetPercent = 0;
    bool BarHatched = false;

    bool operator==(const TSeriesSettings&) const = default;
};

// Index at which a point with X value x goes into a list ordered by ascending X: after the last
// element not greater than x (so equal X values keep the order in which they were added), at the
// front if every element is greater.
std::size_t OrderedInsertIndex(const std::vector<double>& xValues, double x);

class TChartModel;

class TChartSeries {
public:
    struct TPoint {
        double X;
        double Y;
        QString Label;
        TColor Color;
    };

    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;
    ~TChartSeries() = default;

    void ClearPoints();
    // Inserts the point in ascending X order; returns its index.
    std::int32_t AddPoint(double x, double y, const QString& label, TColor color);

    int Count() const { return static_cast<int>(SeriesPoints.size()); }
    double XValue(int i) const { return SeriesPoints.at(static_cast<std::size_t>(i)).X; }
    double YValue(int i) const { return SeriesPoints.at(static_cast<std::size_t>(i)).Y; }
    QString Label(int i) const { return SeriesPoints.at(static_cast<std::size_t>(i)).Label; }
    TColor PointColor(int i) const { return SeriesPoints.at(static_cast<std::size_t>(i)).Color; }
    const std::vector<TPoint>& Points() const { return SeriesPoints; }

    TSeriesKind Kind() const { return SeriesKind; }
    const TSeriesSettings& Settings() const { return SeriesSettings; }
    void SetSettings(const TSeriesSettings& settings);

private:
    friend class TChartModel;

    TChartSeries(TChartModel* owner, TSeriesKind kind, TSeriesSettings settings);

    TChartModel* Owner;
    TSeriesKind SeriesKind;
    TSeriesSettings SeriesSettings;
    std::vector<TPoint> SeriesPoints;
};

// A chart's settings and its series, in series order (which is also the legend order and the
// drawing order). Series belong to their model and keep their address for its lifetime, so the
// model itself stays in one place: it can be neither copied nor moved.
class TChartModel {
public:
    TChartModel() = default;
    TChartModel(const TChartModel&) = delete;
    TChartModel& operator=(const TChartModel&) = delete;
    ~TChartModel();

    TChartSeries* AddLineSeries(const TSeriesSettings& settings);
    TChartSeries* AddBarSeries(const TSeriesSettings& settings);
    int SeriesCount() const { return static_cast<int>(Series.size()); }
    TChartSeries* SeriesAt(int i) const { return Series.at(static_cast<std::size_t>(i)).get(); }

    const TChartSettings& Settings() const { return ChartSettings; }
    void SetSettings(const TChartSettings& settings);

    // Empties the foot text and adds this one line.
    void ReplaceFootText(const QString& line);

    // Called after every change of the settings, the series or their points (a widget repaints).
    void SetChangeHandler(std::function<void()> handler);

    // The series whose point labels the bottom axis shows: the first visible series whose first
    // point has a label. Null when the axis shows numbers.
    const TChartSeries* LabelSource() const;
    // The series the legend lists, in series order; empty when the legend is hidden.
    std::vector<const TChartSeries*> LegendSeries() const;

private:
    friend class TChartSeries;

    TChartSeries* AddSeries(TSeriesKind kind, const TSeriesSettings& settings);
    void Changed() const;

    TChartSettings ChartSettings;
    std::vector<std::unique_ptr<TChartSeries>> Series;
    std::function<void()> ChangeHandler;
};

} // namespace chart
