// Writing a report set through Save's own write path: the text and the three
// chart pictures as GIF files, byte for byte what Save writes, as one unit.
// Thread-safe: each call has its own GIF image.
#pragma once

#include "report/OutputFolder.h"
#include "report/Save.h"
#include "tools/milman-report/ChartPictures.h"

#include <string>

namespace milman_report {

struct TRecordReport {
    std::string Text; // Windows-1251 bytes, CR LF after each line
    TReportPictures Pictures;
};

// The report text of a record: its lines as Save takes them from the text
// panel after Open.
std::string RecordReportText(const record::TRecordLines& lines);

// Adds the four files of one record to a unit of files: none replaces its
// target unless all are complete when the unit is committed. Fails with the
// platform's exception naming the file at fault.
void AddRecordReport(platform::TAtomicFileSet& files, const report::TReportPaths& paths,
                     TRecordReport report);

// Adds group.Ож.gif, group.Pa.gif and group.ЭП.gif in the output folder to a
// unit of files.
void AddGroupPictures(platform::TAtomicFileSet& files, const report::TOutputFolder& folder,
                      const TReportPictures& pictures);

} // namespace milman_report
