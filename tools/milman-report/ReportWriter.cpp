#include "tools/milman-report/ReportWriter.h"

#include "platform/TextEncoding.h"

#include <QStringList>

namespace milman_report {

std::string RecordReportText(const record::TRecordLines& lines) {
    QStringList shown;
    for (const std::string& line : lines) {
        shown << QString::fromStdString(platform::Cp1251ToUtf8(line));
    }
    return report::ReportText(shown);
}

void AddRecordReport(platform::TAtomicFileSet& files, const report::TReportPaths& paths,
                     TRecordReport report) {
    report::AddReport(files, paths,
                      report::TReportContent{std::move(report.Text), std::move(report.Pictures[0]),
                                             std::move(report.Pictures[1]),
                                             std::move(report.Pictures[2])});
}

void AddGroupPictures(platform::TAtomicFileSet& files, const report::TOutputFolder& folder,
                      const TReportPictures& pictures) {
    report::AddChartPictures(files, folder.Report(report::kGroupStem), pictures[0], pictures[1],
                             pictures[2]);
}

} // namespace milman_report
