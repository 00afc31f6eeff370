// The group window's three profile charts: a group's mean profile with one
// respondent's drawn over it, or two mean profiles compared. The second
// profile is told apart as on the comparison page: dashed lines, hollow
// pointers, hatched bars beside the first's.
#pragma once

#include "chart/Chart.h"
#include "profile/ProfileModels.h"

#include <QString>
#include <QWidget>

#include <array>

namespace group {

class TGroupCharts : public QWidget {
    Q_OBJECT

public:
    explicit TGroupCharts(QWidget* parent = nullptr);

    // The means alone, or with `respondent` over them (tagged in the legends).
    void ShowMean(const profile::TMeanProfile& means, const QString& foot,
                  const record::TMotivationalProfile* respondent = nullptr,
                  const QString& respondentTag = {});
    void ShowComparison(const profile::TMeanProfile& first, const QString& firstTag,
                        const profile::TMeanProfile& second, const QString& secondTag,
                        const QString& foot);

    const std::array<chart::TChart*, 3>& Charts() const { return charts_; }
    const profile::TComparisonModels& Models() const { return models_; }

private:
    // Shows or hides the second profile and names both in the legends.
    void Tag(const QString& firstTag, const QString& secondTag, bool second);

    std::array<chart::TChart*, 3> charts_{};
    profile::TComparisonModels models_;
    chart::TSeriesSettings firstBars_;  // beside the second's
    chart::TSeriesSettings singleBars_; // alone
};

} // namespace group
