// Tables as CSV: RFC 4180 text, UTF-8 with a byte-order mark, "." as decimal
// point, CR LF after each row.
#pragma once

#include <string>
#include <string_view>

namespace analysis {

// The byte-order mark that opens every table, so that spreadsheet programs read
// them as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One field as RFC 4180 writes it: quoted when it holds a comma, a double
// quote, CR or LF, with each double quote doubled.
std::string CsvField(std::string_view text);

} // namespace analysis
