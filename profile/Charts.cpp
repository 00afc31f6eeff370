#include "profile/Charts.h"

namespace profile {

namespace {

using chart::TBevelCut;
using chart::TChart;
using chart::TChartModel;
using chart::TChartSettings;
using chart::TPointerStyle;
using chart::TSeriesSettings;

// Point labels of the bottom axes: the seven scales, and the four emotional scores (the second
// and the fourth end in a Latin C).
const std::array<QString, 7> ScaleLabelTexts = {
    QStringLiteral(" П"), QStringLiteral(" К"), QStringLiteral(" С"), QStringLiteral(" О"),
    QStringLiteral(" Д"), QStringLiteral("ДР"), QStringLiteral("ОД")};
const std::array<QString, 4> EmotionLabels = {QStringLiteral("Э-А"), QStringLiteral("Э-C"),
                                              QStringLiteral("Ф-А"), QStringLiteral("Ф-C")};
constexpr std::array<chart::TColor, 4> EmotionColors = {RealColor, IdealColor, RealColor,
                                                        IdealColor};

// Settings the three charts share.
TChartSettings CommonSettings() {
    TChartSettings s;
    s.TitleFont = chart::TFontStyle{QStringLiteral("Arial"), 13, chart::clBlue};
    s.FootFont = s.TitleFont;
    s.BevelInner = TBevelCut::bvRaised;
    s.MarginLeft = 0;
    s.MarginTop = 1;
    s.MarginRight = 3;
    s.BottomAxis.Minimum = 0.0;
    s.BottomAxis.LabelsOnAxis = false;
    s.LeftAxis.Minimum = 0.0;
    s.LeftAxis.Maximum = 13.0;
    s.LeftAxis.LabelsOnAxis = true;
    s.LeftAxis.Title = QStringLiteral("Балл по шкале");
    s.LeftAxis.TitleFont = s.TitleFont;
    s.LegendColorWidth = 25;
    return s;
}

TSeriesSettings LineSeries(const QString& title, chart::TColor color, TPointerStyle style) {
    TSeriesSettings s;
    s.Title = title;
    s.SeriesColor = color;
    s.PointerVisible = true;
    s.PointerStyle = style;
    s.PointerHorizSize = 3;
    s.PointerVertSize = 3;
    return s;
}

// One profile chart: the ideal series (red triangles) and the real series (blue squares).
void AddProfileSeries(TChartModel* c, chart::TChartSeries*& ideal, chart::TChartSeries*& real) {
    ideal = c->AddLineSeries(
        LineSeries(QStringLiteral("Идеальное"), IdealColor, TPointerStyle::psTriangle));
    real = c->AddLineSeries(
        LineSeries(QStringLiteral("Реальное"), RealColor, TPointerStyle::psRectangle));
}

void PlotScales(chart::TChartSeries* series, const std::array<std::int32_t, 32>& profile,
                std::size_t first, chart::TColor color) {
    for (std::size_t k = 0; k < ScaleLabelTexts.size(); ++k) {
        series->AddPoint(static_cast<double>(k + 1), static_cast<double>(profile[first + k]),
                         ScaleLabelTexts[k], color);
    }
}

} // namespace

TProfileModels TProfileCharts::Models() const {
    return TProfileModels{&ChartOg->Model(), &ChartPa->Model(), &ChartE->Model(), SeriesOgId,
                          SeriesOgRe,        SeriesPaId,        SeriesPaRe,       SeriesE};
}

TProfileModels ConfigureProfileModels(TChartModel& og, TChartModel& pa, TChartModel& e) {
    TProfileModels models{&og, &pa, &e};

    TChartSettings ogSettings = CommonSettings();
    ogSettings.Title = QStringList{QStringLiteral("Общежитейская (Ож)")};
    ogSettings.Foot = QStringList{QStringLiteral("Код: 11111  Имя: ")};
    ogSettings.MarginBottom = 3;
    ogSettings.BevelOuter = TBevelCut::bvRaised;
    ogSettings.BottomAxis.Maximum = 8.0;
    ogSettings.BottomAxis.Increment = 1.0;
    ogSettings.LegendVisible = true;
    og.SetSettings(ogSettings);
    AddProfileSeries(&og, models.SeriesOgId, models.SeriesOgRe);

    TChartSettings paSettings = CommonSettings();
    paSettings.Title = QStringList{QStringLiteral("Рабочая - Учебная (Ра)")};
    paSettings.Foot = QStringList{QStringLiteral("Код: 11111  Имя: ")};
    paSettings.MarginBottom = 3;
    paSettings.BevelOuter = TBevelCut::bvSpace;
    paSettings.BottomAxis.Maximum = 8.0;
    paSettings.BottomAxis.Increment = 0.0;
    paSettings.LegendVisible = true;
    pa.SetSettings(paSettings);
    AddProfileSeries(&pa, models.SeriesPaId, models.SeriesPaRe);

    TChartSettings eSettings = CommonSettings();
    eSettings.Title = QStringList{QStringLiteral("Эмоциональное поведение")};
    eSettings.Foot = QStringList{QStringLiteral("Номер высказывания")};
    eSettings.MarginBottom = 2;
    eSettings.BevelOuter = TBevelCut::bvSpace;
    eSettings.BottomAxis.Maximum = 5.0;
    eSettings.BottomAxis.Increment = 1.0;
    eSettings.LegendVisible = false;
    e.SetSettings(eSettings);
    TSeriesSettings bars;
    bars.Title = QStringLiteral("SeriesE");
    bars.SeriesColor = chart::clRed;
    bars.PointerVisible = false;
    bars.BarWidthPercent = 70;
    models.SeriesE = e.AddBarSeries(bars);

    return models;
}

TProfileCharts CreateProfileCharts(QWidget* parent) {
    TProfileCharts charts;
    const auto makeChart = [parent](const QRect& place) {
        auto* c = new TChart(parent);
        c->setGeometry(place);
        c->hide();
        return c;
    };
    charts.ChartOg = makeChart(PlaceOg);
    charts.ChartPa = makeChart(PlacePa);
    charts.ChartE = makeChart(PlaceE);
    const TProfileModels models = ConfigureProfileModels(
        charts.ChartOg->Model(), charts.ChartPa->Model(), charts.ChartE->Model());
    charts.SeriesOgId = models.SeriesOgId;
    charts.SeriesOgRe = models.SeriesOgRe;
    charts.SeriesPaId = models.SeriesPaId;
    charts.SeriesPaRe = models.SeriesPaRe;
    charts.SeriesE = models.SeriesE;
    return charts;
}

void PlotProfile(const TProfileModels& models, const std::array<std::int32_t, 32>& profile,
                 const QString& identification) {
    models.SeriesOgId->ClearPoints();
    models.SeriesOgRe->ClearPoints();
    models.SeriesPaId->ClearPoints();
    models.SeriesPaRe->ClearPoints();
    models.SeriesE->ClearPoints();

    PlotScales(models.SeriesOgId, profile, 0, IdealColor);
    PlotScales(models.SeriesOgRe, profile, 7, RealColor);
    models.ModelOg->ReplaceFootText(identification);

    PlotScales(models.SeriesPaId, profile, 14, IdealColor);
    PlotScales(models.SeriesPaRe, profile, 21, RealColor);
    models.ModelPa->ReplaceFootText(identification);

    for (std::size_t i = 0; i < EmotionLabels.size(); ++i) {
        models.SeriesE->AddPoint(static_cast<double>(i + 1), static_cast<double>(profile[28 + i]),
                                 EmotionLabels[i], EmotionColors[i]);
    }
    models.ModelE->ReplaceFootText(identification);
}

void PlotProfile(const TProfileCharts& charts, const std::array<std::int32_t, 32>& profile,
                 const QString& identification) {
    PlotProfile(charts.Models(), profile, identification);
}

void ShowCharts(const TProfileCharts& charts) {
    charts.ChartOg->show();
    charts.ChartPa->show();
    charts.ChartE->show();
}

} // namespace profile
