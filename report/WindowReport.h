// Save from the main window: the report as the window shows it at one moment,
// written as Save.h writes any report.
#pragma once

#include "profile/Charts.h"
#include "report/Save.h"

#include <QStringList>
#include <string>

namespace report {

// The report of the lines and the charts as they are now.
TReportContent TakeReport(const QStringList& lines, const profile::TProfileCharts& charts);

// TakeReport, then WriteReport into resultsFolder under baseName.
void SaveReport(const std::string& resultsFolder, const std::string& baseName,
                const QStringList& lines, const profile::TProfileCharts& charts);

} // namespace report
