// The tables and pages of a run as files in the output folder, the tables in
// the formats asked for, added to the run's unit of files.
#pragma once

#include "platform/AtomicFileSet.h"
#include "report/OutputFolder.h"
#include "tables/Table.h"
#include "tools/milman-report/Arguments.h"

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

namespace milman_report {

// Adds a rendered document (a PDF page) to a unit of files.
void AddPdf(platform::TAtomicFileSet& files, const std::string& path, const QByteArray& bytes);

// Adds `path` (ending in .csv) with the table as CSV.
void AddCsv(platform::TAtomicFileSet& files, const std::string& path, const tables::TTable& table);

// Adds <stem>.csv, .xlsx and .sav in the output folder, as `formats` asks.
// The workbook holds `table` as its first sheet, then `moreSheets`.
void AddTableFiles(platform::TAtomicFileSet& files, const report::TOutputFolder& folder,
                   std::string_view stem, const tables::TTable& table, const TFormats& formats,
                   const std::vector<const tables::TTable*>& moreSheets = {});

} // namespace milman_report
