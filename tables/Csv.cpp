/*
 * Writes a table as CSV and holds the cell-text helpers that table writers share. WriteCsv writes
 * the byte-order mark and a header of column names, then asks table.Row for each row in turn and
 * appends every cell through AppendCell, which sends text through SafeText then CsvField and
 * finite numbers through ShortestNumber. Output builds up in one string and goes to the stream in
 * large writes. ParseDateTime checks the fixed separators first, reads each digit group with
 * Digits, then checks the calendar date and the time ranges.
 */
#include "tables/Csv.h"

#include "platform/Calendar.h"
#include "platform/Streams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace tables {
namespace {

// How much text gathers before it goes to the stream in one write.
constexpr std::size_t kChunkSize = 64 * 1024;

// The unsigned decimal number of exactly text.size() digits.
std::optional<int> Digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

void AppendCell(std::string& line, const TCell& cell) {
    if (const auto* number = std::get_if<double>(&cell)) {
        // NaN and infinities add nothing, so the cell stays empty between its commas.
        if (std::isfinite(*number)) {
            line += ShortestNumber(*number);
        }
    } else if (const auto* text = std::get_if<std::string>(&cell)) {
        // The apostrophe goes on before quoting, so "=a,b" becomes "'=a,b" and is then written as
        // "\"'=a,b\"".
        line += CsvField(SafeText(*text));
    }
}

} // namespace

std::string CsvField(std::string_view text) {
    // Text with none of these characters is written as it is; otherwise it is quoted, so a"b
    // becomes "a""b".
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

std::string ShortestNumber(double value) {
    char buffer[32]; // the longest shortest form, "-2.2250738585072014e-308", is 24
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string SafeText(std::string_view text) {
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        std::string safe = "'";
        safe += text;
        return safe;
    }
    return std::string(text);
}

std::string RowPlace(const TTable& table, std::size_t row) {
    // Rows are counted from 1 in messages: row 4 is "row 5".
    std::string place = "row " + std::to_string(row + 1);
    if (table.RowName) {
        if (const std::string name = table.RowName(row); !name.empty()) {
            place += " (" + name + ")";
        }
    }
    return place;
}

std::optional<TDateTime> ParseDateTime(std::string_view text) {
    // "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD": separators at fixed places,
    // digits everywhere else.
    const bool hasTime = text.size() == 19;
    // The length test comes first, so text[4] and later positions are read only when the text has
    // 10 or 19 characters.
    if ((!hasTime && text.size() != 10) || text[4] != '-' || text[7] != '-' ||
        (hasTime && (text[10] != ' ' || text[13] != ':' || text[16] != ':'))) {
        return std::nullopt;
    }
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    const auto day = Digits(text.substr(8, 2));
    // A date alone gives 0 here, which becomes an engaged optional, so the check below passes it
    // as 00:00:00.
    const auto hour = hasTime ? Digits(text.substr(11, 2)) : 0;
    const auto minute = hasTime ? Digits(text.substr(14, 2)) : 0;
    const auto second = hasTime ? Digits(text.substr(17, 2)) : 0;
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    if (*year < platform::kFirstDateYear || !platform::IsCalendarDate(*year, *month, *day) ||
        *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return TDateTime{*year, *month, *day, *hour, *minute, *second, hasTime};
}

void WriteCsv(const TTable& table, platform::TStream& stream) {
    std::string chunk;
    // The extra room takes the last row appended past kChunkSize, since a flush comes only after a
    // whole row.
    chunk.reserve(kChunkSize + 4096);
    const auto flushIfFull = [&] {
        if (chunk.size() >= kChunkSize) {
            stream.WriteBuffer(chunk.data(), chunk.size());
            chunk.clear();
        }
    };

    chunk += kUtf8Bom;
    for (std::size_t column = 0; column < table.Columns.size(); ++column) {
        if (column > 0) {
            chunk += ',';
        }
        chunk += CsvField(SafeText(table.Columns[column].Name));
    }
    chunk += "\r\n";

    std::vector<TCell> cells(table.Columns.size());
    for (std::size_t row = 0; row < table.RowCount; ++row) {
        // Cells are reset so that a cell Row leaves untouched is empty rather than holding the
        // previous row's value.
        std::fill(cells.begin(), cells.end(), TCell());
        table.Row(row, cells);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column > 0) {
                chunk += ',';
            }
            AppendCell(chunk, cells[column]);
        }
        chunk += "\r\n";
        flushIfFull();
    }
    if (!chunk.empty()) {
        stream.WriteBuffer(chunk.data(), chunk.size());
    }
}

} // namespace tables
