// The run that makes results records from a table of typed-in scores
// (--records-from): one record per row, written into the output folder as one
// unit, or none at all.
#pragma once

#include "record/TypedRecord.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace milman_report {

struct TRecordsFromSettings {
    std::string Table;        // the CSV file
    std::string OutputFolder; // where the records go
    bool Summary = false;     // the closing summary line on `messages`
};

// A test date as the table may give it: "YYYY-MM-DD hh:mm:ss", "YYYY-MM-DD",
// "DD.MM.YYYY hh:mm:ss" or "DD.MM.YYYY" (the time then 00:00:00); the time may
// also lack its seconds and have an hour of one digit, as spreadsheet programs
// show it. The date must be a day of the calendar from the year 1900 on (the
// years a record's test date is read in). Nullopt, with the reason in `why`,
// for anything else.
std::optional<record::TDateTime> ParseTestDate(std::string_view text, std::string& why);

// Reads the table `settings.Table` (CSV: UTF-8, comma or semicolon, see
// CsvReader.h) whose columns include code, name, tested and the 32 scores
// under their names in scores.csv (other columns are ignored, and so are rows
// with every field empty), and writes <code>.Result for each row into the
// output folder (made when missing). Returns the exit status: 0 when every
// row was written; 1, with nothing written, when the table cannot be read,
// lacks a column, has no rows, a row is bad (each problem a line naming the
// row and the column), two rows have one code (as records are matched by it:
// analysis::MatchingCode), or a record of a row's code is in the output
// folder already (records are the respondents' data, which a run never
// replaces). A score outside the charts' range is told, and written.
int RunRecordsFrom(const TRecordsFromSettings& settings, std::FILE* messages);

} // namespace milman_report
