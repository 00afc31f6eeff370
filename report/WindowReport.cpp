/*
 * Takes a snapshot of the window's report, its lines as report text plus the rendered client area
 * of each of the three profile charts, and writes it through WriteReport to the output folder's
 * report path for the base name.
 */
#include "report/WindowReport.h"

#include "report/OutputFolder.h"

namespace report {

TReportContent TakeReport(const QStringList& lines, const profile::TProfileCharts& charts) {
    return {ReportText(lines), charts.ChartOg->RenderClient(), charts.ChartPa->RenderClient(),
            charts.ChartE->RenderClient()};
}

void SaveReport(const std::string& resultsFolder, const std::string& baseName,
                const QStringList& lines, const profile::TProfileCharts& charts) {
    WriteReport(TOutputFolder(resultsFolder).Report(baseName), TakeReport(lines, charts));
}

} // namespace report
