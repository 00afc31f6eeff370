/*
 * Lays out three charts side by side and ties their models together through
 * profile::ConfigureComparisonModels. Before every plot, Tag names the line series in the legends
 * and shows or hides the second profile. ShowMean plots the means alone, or with one respondent as
 * the second profile; ShowComparison plots two mean profiles. The constructor fills models_,
 * firstBars_ and singleBars_, and every later call reads them: Tag switches the first profile's
 * bars between the two stored settings.
 */
#include "group/GroupCharts.h"

#include <QHBoxLayout>

namespace group {
namespace {

// The least size at which the charts' labels still fit.
constexpr QSize kChartMinimum(280, 280);

// The legend names of the profile charts' line series, before any tag.
const QString& IdealTitle() {
    static const QString title = QStringLiteral("Идеальное");
    return title;
}
const QString& RealTitle() {
    static const QString title = QStringLiteral("Реальное");
    return title;
}

// Writes a title of the base alone when the tag is empty, or "base, tag" otherwise: Реальное with
// tag "B" gives "Реальное, B". SetSettings is called only when the title or visibility actually
// changes the series' settings.
void SetTitle(chart::TChartSeries* series, const QString& base, const QString& tag, bool visible) {
    chart::TSeriesSettings settings = series->Settings();
    settings.Title = tag.isEmpty() ? base : base + QStringLiteral(", ") + tag;
    settings.Visible = visible;
    if (!(settings == series->Settings())) {
        series->SetSettings(settings);
    }
}

} // namespace

TGroupCharts::TGroupCharts(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The emotional chart has no legend: the two profile charts get the room.
    constexpr std::array<int, 3> kStretch = {5, 5, 3};
    // Each chart is parented to this widget, so Qt deletes it with the window; kStretch has one
    // entry per chart.
    for (std::size_t i = 0; i < charts_.size(); ++i) {
        charts_[i] = new chart::TChart(this);
        charts_[i]->setMinimumSize(kChartMinimum);
        layout->addWidget(charts_[i], kStretch[i]);
    }
    // This must follow the loop, since it takes the charts' models; Tag and the plots reach the
    // series only through models_.
    models_ = profile::ConfigureComparisonModels(charts_[0]->Model(), charts_[1]->Model(),
                                                 charts_[2]->Model(), {}, {});
    // The comparison layout of the first profile's bars, which sit beside the second's, is kept as
    // it was configured.
    firstBars_ = models_.First.SeriesE->Settings();
    singleBars_ = firstBars_;
    // Alone, the bars take twice the second's width with no offset: with the second at 40 percent,
    // the lone bars span 80.
    singleBars_.BarWidthPercent = models_.Second.SeriesE->Settings().BarWidthPercent * 2;
    singleBars_.BarOffsetPercent = 0;
    // The window opens on a single profile, with the second hidden and untagged.
    Tag({}, {}, false);
}

void TGroupCharts::Tag(const QString& firstTag, const QString& secondTag, bool second) {
    const profile::TProfileModels& a = models_.First;
    const profile::TProfileModels& b = models_.Second;
    for (auto [series, base] : {std::pair{a.SeriesOgId, IdealTitle()},
                                {a.SeriesOgRe, RealTitle()},
                                {a.SeriesPaId, IdealTitle()},
                                {a.SeriesPaRe, RealTitle()}}) {
        // The first profile stays visible throughout; its legends carry a tag only beside a second
        // profile, so alone they read just Идеальное and Реальное.
        SetTitle(series, base, second ? firstTag : QString(), true);
    }
    for (auto [series, base] : {std::pair{b.SeriesOgId, IdealTitle()},
                                {b.SeriesOgRe, RealTitle()},
                                {b.SeriesPaId, IdealTitle()},
                                {b.SeriesPaRe, RealTitle()}}) {
        SetTitle(series, base, secondTag, second);
    }
    // Settings are compared before being set, so repeated calls with the same view leave the bars
    // untouched.
    const chart::TSeriesSettings& bars = second ? firstBars_ : singleBars_;
    if (!(a.SeriesE->Settings() == bars)) {
        a.SeriesE->SetSettings(bars);
    }
    // Only the second profile's bar visibility is switched; its other settings stay as configured.
    chart::TSeriesSettings secondBars = b.SeriesE->Settings();
    if (secondBars.Visible != second) {
        secondBars.Visible = second;
        b.SeriesE->SetSettings(secondBars);
    }
}

void TGroupCharts::ShowMean(const profile::TMeanProfile& means, const QString& foot,
                            const record::TMotivationalProfile* respondent,
                            const QString& respondentTag) {
    // Without a respondent, only the first profile is plotted and the second is hidden by Tag.
    if (respondent == nullptr) {
        Tag({}, {}, false);
        profile::PlotMeans(models_.First, means, foot);
        return;
    }
    // The respondent's first scores.size() values are copied, so the profile must hold at least
    // that many entries.
    profile::TMeanProfile scores{};
    for (std::size_t i = 0; i < scores.size(); ++i) {
        scores[i] = (*respondent)[i];
    }
    // The means are tagged "ср." and the respondent by respondentTag, before plotting so the
    // legends match the drawing.
    Tag(QStringLiteral("ср."), respondentTag, true);
    profile::PlotComparison(models_, means, scores, foot);
}

void TGroupCharts::ShowComparison(const profile::TMeanProfile& first, const QString& firstTag,
                                  const profile::TMeanProfile& second, const QString& secondTag,
                                  const QString& foot) {
    Tag(firstTag, secondTag, true);
    profile::PlotComparison(models_, first, second, foot);
}

} // namespace group
