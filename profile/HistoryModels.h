// The small charts of one respondent's history: one per scale of each sphere,
// with the ideal series red and the real series blue as in the profile
// charts, and one per emotional score; the sessions along the bottom,
// labelled with their test dates. The window and the page draw the same
// models.
#pragma once

#include "chart/ChartModel.h"
#include "record/Record.h"

#include <QString>

#include <span>

namespace profile {

// One session as the charts show it.
struct THistorySession {
    QString Label; // the test date as the bottom axis shows it
    const record::TMotivationalProfile* Profile = nullptr;
};

// 7 scales of the general-life sphere, 7 of the work/study sphere, 4 emotional scores.
inline constexpr int kHistoryChartCount = 2 * record::kScaleCount + record::kEmotionalCount;

// "DD.MM.YY" of a test date "YYYY-MM-DD[ hh:mm:ss]"; "?" for an empty date.
QString SessionLabel(const std::string& tested);

// The title of chart `chart` (0 to kHistoryChartCount - 1), such as "Ож: П" or "Э-А".
QString HistoryChartTitle(int chart);

// Configures an empty model as chart `chart` of a history and plots the sessions.
void ConfigureHistoryChart(chart::TChartModel& model, int chart,
                           std::span<const THistorySession> sessions);

} // namespace profile
