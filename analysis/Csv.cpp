/*
 * Returns the text unchanged when it has none of the special characters; otherwise wraps it in
 * quotes and writes an extra quote before each quote.
 */
#include "analysis/Csv.h"

namespace analysis {

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace analysis
