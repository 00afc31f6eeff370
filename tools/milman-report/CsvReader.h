// Tables read from CSV text, as spreadsheet programs save them: UTF-8 with or
// without a byte-order mark, a comma or a semicolon between fields (the one
// the header line uses), RFC 4180 quoting.
#pragma once

#include "platform/Exceptions.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace milman_report {

// CSV text that cannot be read as a table. The message names the row (1-based,
// the header being row 1, as a spreadsheet program counts them) and says why.
class ECsvError : public platform::Exception {
    using Exception::Exception;
};

struct TCsvTable {
    char Separator = ',';
    // Every row as it stands, the header first; a row of one empty field for
    // an empty line.
    std::vector<std::vector<std::string>> Rows;
};

// The separator of a table whose header line is `header`: the semicolon
// when the line holds more semicolons than commas outside quoted fields
// (a spreadsheet program writes semicolons where the comma is its decimal
// sign), else the comma.
char CsvSeparator(std::string_view header);

// Reads `text` as a table. Rows end in CR LF, LF or CR; a quoted field may
// hold separators, line ends and doubled quotes. Fails with ECsvError for text
// that is not UTF-8, a quoted field that is never closed, or text after a
// closing quote other than a separator or a line end.
TCsvTable ReadCsv(std::string_view text);

// The bytes of the table file `path`, refused (platform::EFOpenError naming
// the file and the reason) when it cannot be read or is too large for a table.
std::string ReadTableFile(const std::string& path);

} // namespace milman_report
