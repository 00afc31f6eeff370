#include "report/WindowReport.h"

namespace report {

TReportContent TakeReport(const QStringList& lines, const profile::TProfileCharts& charts) {
    return {ReportText(lines), charts.ChartOg->RenderClient(), charts.ChartPa->RenderClient(),
            charts.ChartE->RenderClient()};
}

void SaveReport(const std::string& resultsFolder, const std::string& baseName,
                const QStringList& lines, const profile::TProfileCharts& charts) {
    WriteReport(ReportPaths(resultsFolder, baseName), TakeReport(lines, charts));
}

} // namespace report
