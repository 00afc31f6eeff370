/*
 * Builds the small history charts from a chart index. ScoresOf maps the index to one or two
 * positions in the flat profile array, and the title, series and colours all follow from that
 * mapping. Indexes below kScaleCount are general-life scales, the next kScaleCount are work/study
 * scales, and the rest are emotional scores. Each session becomes one point per series, at x equal
 * to its 1-based position.
 */
#include "profile/HistoryModels.h"

#include "profile/ProfileModels.h"
#include "record/ScoreNames.h"

namespace profile {
namespace {

// The profile part and the element within it that chart `chart` plots, for
// each of its series: ideal and real for a scale, one for an emotional score.
struct TChartScores {
    int Count = 0;
    std::array<std::size_t, 2> Elements{};
};

// The profile is read as five blocks: general ideal, general real, work ideal, work real, then the
// emotional scores, each scale block kScaleCount long. Example with 7 scales: chart 9 is work
// scale 2, elements 16 and 23; chart 15 is emotional score 1, element 29.
TChartScores ScoresOf(int chart) {
    const auto k = static_cast<std::size_t>(chart);
    constexpr auto scales = static_cast<std::size_t>(record::kScaleCount);
    if (k < scales) {
        return {2, {k, scales + k}};
    }
    if (k < 2 * scales) {
        return {2, {2 * scales + (k - scales), 3 * scales + (k - scales)}};
    }
    return {1, {4 * scales + (k - 2 * scales), 0}};
}

chart::TChartSettings HistorySettings(int chart, std::size_t sessions) {
    chart::TChartSettings s;
    s.Title = QStringList{HistoryChartTitle(chart)};
    s.TitleFont = chart::TFontStyle{QStringLiteral("Arial"), 12, chart::clBlue};
    s.FootFont = s.TitleFont;
    s.MarginLeft = 1;
    s.MarginTop = 1;
    s.MarginRight = 4;
    s.MarginBottom = 2;
    s.BevelOuter = chart::TBevelCut::bvNone;
    s.LegendVisible = false;
    s.LeftAxis.Minimum = kChartMinimum;
    s.LeftAxis.Maximum = kChartMaximum;
    s.LeftAxis.LabelsOnAxis = true;
    s.BottomAxis.Minimum = 0.0;
    // Leaves one unit of room on each side: sessions sit at x = 1 to n on an axis from 0 to n + 1.
    s.BottomAxis.Maximum = static_cast<double>(sessions) + 1.0;
    s.BottomAxis.LabelsOnAxis = false;
    return s;
}

} // namespace

QString SessionLabel(const std::string& tested) {
    // A date shorter than 10 characters, such as an empty one, cannot hold YYYY-MM-DD.
    if (tested.size() < 10) {
        return QStringLiteral("?");
    }
    // Takes characters 8 to 9 (day), 5 to 6 (month) and 2 to 3 (the last two digits of the year);
    // anything after position 9, such as a time, is ignored.
    return QString::fromStdString(tested.substr(8, 2) + "." + tested.substr(5, 2) + "." +
                                  tested.substr(2, 2));
}

QString HistoryChartTitle(int chart) {
    const TChartScores scores = ScoresOf(chart);
    if (scores.Count == 1) {
        // The emotional index within its block picks the same label the profile chart's bars use.
        return EmotionLabels()[scores.Elements[0] - 4 * record::kScaleCount];
    }
    // The modulo gives the scale within its block for either sphere; the sphere itself is decided
    // from the chart index, not from the element.
    const std::size_t k = scores.Elements[0] % record::kScaleCount;
    const std::size_t sphere = chart < record::kScaleCount ? 0 : 1;
    return NameText(record::kSphereNames[sphere].Short) + QStringLiteral(": ") +
           NameText(record::kScaleNames[k].Letter);
}

void ConfigureHistoryChart(chart::TChartModel& model, int chart,
                           std::span<const THistorySession> sessions) {
    model.SetSettings(HistorySettings(chart, sessions.size()));
    const TChartScores scores = ScoresOf(chart);
    for (int s = 0; s < scores.Count; ++s) {
        const std::size_t element = scores.Elements[static_cast<std::size_t>(s)];
        chart::TSeriesSettings settings;
        // Only in a two-series chart is the first series the ideal one, so the single emotional
        // series gets rectangles.
        const bool ideal = scores.Count == 2 && s == 0;
        settings.Title = scores.Count == 1 ? HistoryChartTitle(chart)
                         : ideal           ? QStringLiteral("Идеальное")
                                           : QStringLiteral("Реальное");
        // An emotional score keeps its bar's colour on the emotional chart.
        settings.SeriesColor = scores.Count == 1 ? (element % 2 == 0 ? RealColor : IdealColor)
                               : ideal           ? IdealColor
                                                 : RealColor;
        settings.PointerStyle =
            ideal ? chart::TPointerStyle::psTriangle : chart::TPointerStyle::psRectangle;
        settings.PointerHorizSize = 2;
        settings.PointerVertSize = 2;
        chart::TChartSeries* series = model.AddLineSeries(settings);
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            // Every session's Profile must be non-null, because it is dereferenced for each
            // series.
            series->AddPoint(static_cast<double>(i + 1),
                             static_cast<double>((*sessions[i].Profile)[element]),
                             sessions[i].Label, settings.SeriesColor);
        }
    }
}

} // namespace profile
