#include "tools/milman-report/ReportWriter.h"

#include "platform/TextEncoding.h"

namespace milman_report {

std::string RecordReportText(const record::TRecordLines& lines) {
    // The text panel shows each line decoded from Windows-1251 and Save encodes
    // it back (report::ReportText): the bytes return as they were, but for the
    // one byte that is no character (0x98), shown as U+FFFD and saved as '?'.
    std::string text;
    for (const std::string& line : lines) {
        text += platform::Utf8ToCp1251(platform::Cp1251ToUtf8(line));
        text += "\r\n";
    }
    return text;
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
