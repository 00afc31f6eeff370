/*
 * Sets up and fills the chart models of the profile view: two line charts, each with an ideal and
 * a real series over the scales of one sphere, and a bar chart of the emotional scores.
 * ConfigureProfileModels must run on empty models first, and it returns the series pointers that
 * every later plot uses. The template PlotScores clears and refills all five series, for
 * whole-number profiles and mean profiles alike. The comparison variant adds a second set of
 * series to the same three models, so that two profiles share the charts.
 */
#include "profile/ProfileModels.h"

#include "record/ScoreNames.h"

namespace profile {

namespace {

using chart::TBevelCut;
using chart::TChartModel;
using chart::TChartSettings;
using chart::TPointerStyle;
using chart::TSeriesSettings;

// Point labels of the profile charts' bottom axes: the seven scales as the record names them.
const std::array<QString, record::kScaleCount>& ScaleLabelTexts() {
    // Built once, on first use, so the NameText conversion runs only that one time.
    static const std::array<QString, record::kScaleCount> labels = [] {
        std::array<QString, record::kScaleCount> texts;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            texts[k] = NameText(record::kScaleNames[k].Padded);
        }
        return texts;
    }();
    return labels;
}
// Bars alternate red and blue starting with RealColor, which matches the colours the history
// charts give the same emotional scores.
constexpr std::array<chart::TColor, record::kEmotionalCount> EmotionColors = {
    RealColor, IdealColor, RealColor, IdealColor};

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
    // Every chart shares the score range kChartMinimum to kChartMaximum; ScoresOutsideCharts
    // reports the values that fall outside it.
    s.LeftAxis.Minimum = kChartMinimum;
    s.LeftAxis.Maximum = kChartMaximum;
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
    // The pointers go out through the references, so callers store them straight into their
    // TProfileModels fields.
    ideal = c->AddLineSeries(
        LineSeries(QStringLiteral("Идеальное"), IdealColor, TPointerStyle::psTriangle));
    real = c->AddLineSeries(
        LineSeries(QStringLiteral("Реальное"), RealColor, TPointerStyle::psRectangle));
}

template <class T>
void PlotScales(chart::TChartSeries* series, std::span<const T> scores, chart::TColor color) {
    const std::array<QString, record::kScaleCount>& labels = ScaleLabelTexts();
    // scores must hold at least kScaleCount values. Points go at x = 1 to kScaleCount, each
    // labelled with its scale, inside an axis that runs from 0 to 8.
    for (std::size_t k = 0; k < labels.size(); ++k) {
        series->AddPoint(static_cast<double>(k + 1), static_cast<double>(scores[k]), labels[k],
                         color);
    }
}

} // namespace

const std::array<QString, record::kEmotionalCount>& EmotionLabels() {
    static const std::array<QString, record::kEmotionalCount> labels = [] {
        std::array<QString, record::kEmotionalCount> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = NameText(record::kEmotionNames[i].Bar);
        }
        return texts;
    }();
    return labels;
}

TProfileModels ConfigureProfileModels(TChartModel& og, TChartModel& pa, TChartModel& e) {
    // Holds pointers to the caller's models, which must outlive the returned value.
    TProfileModels models{&og, &pa, &e};

    TChartSettings ogSettings = CommonSettings();
    ogSettings.Title = QStringList{NameText(record::kSphereNames[0].Title)};
    // This foot text is replaced by ReplaceFootText on every plot.
    ogSettings.Foot = QStringList{QStringLiteral("Код: 11111  Имя: ")};
    ogSettings.MarginBottom = 3;
    ogSettings.BevelOuter = TBevelCut::bvRaised;
    ogSettings.BottomAxis.Maximum = 8.0;
    ogSettings.BottomAxis.Increment = 1.0;
    ogSettings.LegendVisible = true;
    og.SetSettings(ogSettings);
    AddProfileSeries(&og, models.SeriesOgId, models.SeriesOgRe);

    TChartSettings paSettings = CommonSettings();
    paSettings.Title = QStringList{NameText(record::kSphereNames[1].Title)};
    paSettings.Foot = QStringList{QStringLiteral("Код: 11111  Имя: ")};
    paSettings.MarginBottom = 3;
    paSettings.BevelOuter = TBevelCut::bvSpace;
    paSettings.BottomAxis.Maximum = 8.0;
    paSettings.BottomAxis.Increment = 0.0;
    paSettings.LegendVisible = true;
    pa.SetSettings(paSettings);
    AddProfileSeries(&pa, models.SeriesPaId, models.SeriesPaRe);

    TChartSettings eSettings = CommonSettings();
    eSettings.Title = QStringList{NameText(record::kEmotionalTitle)};
    eSettings.Foot = QStringList{QStringLiteral("Номер высказывания")};
    eSettings.MarginBottom = 2;
    eSettings.BevelOuter = TBevelCut::bvSpace;
    // The four emotional bars sit at x = 1 to 4 on an axis that ends at 5.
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

namespace {

template <class T>
void PlotScores(const TProfileModels& models, const std::array<T, record::kProfileSize>& profile,
                const QString& identification) {
    // All five series are emptied first, so a plot replaces the previous profile instead of adding
    // to it.
    models.SeriesOgId->ClearPoints();
    models.SeriesOgRe->ClearPoints();
    models.SeriesPaId->ClearPoints();
    models.SeriesPaRe->ClearPoints();
    models.SeriesE->ClearPoints();

    PlotScales(models.SeriesOgId, record::ProfilePart(profile, record::TProfilePart::GeneralIdeal),
               IdealColor);
    PlotScales(models.SeriesOgRe, record::ProfilePart(profile, record::TProfilePart::GeneralReal),
               RealColor);
    models.ModelOg->ReplaceFootText(identification);

    PlotScales(models.SeriesPaId, record::ProfilePart(profile, record::TProfilePart::WorkIdeal),
               IdealColor);
    PlotScales(models.SeriesPaRe, record::ProfilePart(profile, record::TProfilePart::WorkReal),
               RealColor);
    models.ModelPa->ReplaceFootText(identification);

    // emotional must hold at least as many values as EmotionLabels has, which is kEmotionalCount.
    const std::span<const T> emotional =
        record::ProfilePart(profile, record::TProfilePart::Emotional);
    for (std::size_t i = 0; i < EmotionLabels().size(); ++i) {
        models.SeriesE->AddPoint(static_cast<double>(i + 1), static_cast<double>(emotional[i]),
                                 EmotionLabels()[i], EmotionColors[i]);
    }
    models.ModelE->ReplaceFootText(identification);
}

} // namespace

QString GroupFootLine(std::size_t groupSize) {
    // Example: a group of 12 gives the line ending in "n = 12".
    return QStringLiteral("Средние баллы группы, n = %1").arg(groupSize);
}

std::vector<int> ScoresOutsideCharts(const record::TMotivationalProfile& profile) {
    std::vector<int> outside;
    // Returns indexes into the flat profile, from 0 to kProfileSize - 1, for scores below
    // kChartMinimum or above kChartMaximum; values equal to either bound are not reported.
    for (int element = 0; element < record::kProfileSize; ++element) {
        const std::int32_t score = profile[static_cast<std::size_t>(element)];
        if (score < kChartMinimum || score > kChartMaximum) {
            outside.push_back(element);
        }
    }
    return outside;
}

void PlotProfile(const TProfileModels& models, const record::TMotivationalProfile& profile,
                 const QString& identification) {
    PlotScores(models, profile, identification);
}

void PlotMeans(const TProfileModels& models, const TMeanProfile& means, const QString& foot) {
    // Plots the same way as PlotProfile; the template accepts the element type of the mean profile
    // just as it does that of a record's profile.
    PlotScores(models, means, foot);
}

TComparisonModels ConfigureComparisonModels(TChartModel& og, TChartModel& pa, TChartModel& e,
                                            const QString& firstTag, const QString& secondTag) {
    TComparisonModels models;
    models.First = ConfigureProfileModels(og, pa, e);
    // Second starts as a copy, so it shares the three model pointers. Its four line series are
    // replaced in the loop, and its SeriesE after the loop.
    models.Second = models.First;
    // The second profile's series, and each line series named with its profile's tag.
    for (TChartModel* chart : {&og, &pa}) {
        const bool general = chart == &og;
        chart::TChartSeries*& ideal = general ? models.Second.SeriesOgId : models.Second.SeriesPaId;
        chart::TChartSeries*& real = general ? models.Second.SeriesOgRe : models.Second.SeriesPaRe;
        AddProfileSeries(chart, ideal, real);
        for (chart::TChartSeries* series : {ideal, real}) {
            TSeriesSettings settings = series->Settings();
            settings.LineDashed = true;
            settings.PointerHollow = true;
            // Example: "Идеальное" with the tag B becomes "Идеальное, B". The second profile's
            // lines are dashed and its markers hollow, so the two profiles can be told apart.
            settings.Title += QStringLiteral(", ") + secondTag;
            series->SetSettings(settings);
        }
        for (chart::TChartSeries* series :
             {general ? models.First.SeriesOgId : models.First.SeriesPaId,
              general ? models.First.SeriesOgRe : models.First.SeriesPaRe}) {
            TSeriesSettings settings = series->Settings();
            settings.Title += QStringLiteral(", ") + firstTag;
            series->SetSettings(settings);
        }
    }
    // The bars side by side: the first's left of each point, the second's right and hatched.
    constexpr int kHalfWidth = 34;
    // Copying the first series' settings keeps the colour and title for the second bar series;
    // only width, offset and hatching change.
    TSeriesSettings bars = models.First.SeriesE->Settings();
    bars.BarWidthPercent = kHalfWidth;
    bars.BarOffsetPercent = -kHalfWidth / 2;
    models.First.SeriesE->SetSettings(bars);
    // kHalfWidth / 2 is 17 and -kHalfWidth / 2 is -17, so the two bar centres lie 34 apart, one
    // bar width.
    bars.BarOffsetPercent = kHalfWidth / 2;
    bars.BarHatched = true;
    models.Second.SeriesE = e.AddBarSeries(bars);
    return models;
}

void PlotComparison(const TComparisonModels& models, const TMeanProfile& first,
                    const TMeanProfile& second, const QString& foot) {
    // Each PlotScores clears only its own set of series, so the second call does not erase the
    // first profile's lines. Both calls write the same foot to the shared models.
    PlotScores(models.First, first, foot);
    PlotScores(models.Second, second, foot);
}

} // namespace profile
