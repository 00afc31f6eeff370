// Tables as CSV: RFC 4180 text, UTF-8 with a byte-order mark, "." as decimal
// point, CR LF after each row. Also the text forms of cells that every table
// writer shares.
#pragma once

#include "tables/Table.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class TStream;
}

namespace tables {

// The byte-order mark that opens every table, so that spreadsheet programs read
// them as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One field as RFC 4180 writes it: quoted when it holds a comma, a double
// quote, CR or LF, with each double quote doubled.
std::string CsvField(std::string_view text);

// The shortest text that reads back as the same double: "6", "6.5",
// "2.3333333333333335", "1e-05".
std::string ShortestNumber(double value);

// A text cell that a spreadsheet program will not take for a formula: text
// beginning with "=", "+", "-", "@", a tab or a carriage return gets a leading
// apostrophe; any other text is returned unchanged.
std::string SafeText(std::string_view text);

// Row `row` (0-based) of `table` as a writer's message names it: "row 5", or
// "row 5 (in/a.Result)" where the table names its rows.
std::string RowPlace(const TTable& table, std::size_t row);

// A date and time as DateTime cells hold it, "YYYY-MM-DD hh:mm:ss", or a
// date alone, "YYYY-MM-DD" (its time is then 00:00:00).
struct TDateTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool HasTime = true;
};

// Reads "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD" with a real calendar date
// between the years 1900 and 9999 (platform::kFirstDateYear to
// kLastDateYear: the range that both workbooks and SPSS files hold) and a
// time of day; nullopt for anything else.
std::optional<TDateTime> ParseDateTime(std::string_view text);

// The table as CSV: the byte-order mark, a header of the column names, then
// one line per row. Text is written through SafeText and CsvField, numbers
// through ShortestNumber; empty cells, and numbers that are not finite, stay
// empty.
void WriteCsv(const TTable& table, platform::TStream& stream);

} // namespace tables
