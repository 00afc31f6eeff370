// A table as the statistics programs take it: named, typed columns with
// labels, and rows produced on demand, so that a writer streams them without
// the whole table being held as cells. The same table is written as CSV, as an
// xlsx sheet or as an SPSS file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tables {

enum class TColumnType {
    Text,     // a string
    Number,   // a double; an empty cell is a missing value
    DateTime, // text "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD", or empty
};

struct TColumn {
    std::string Name;  // ASCII, usable as a variable name (CSV header, SPSS variable)
    std::string Label; // UTF-8; the SPSS variable label, empty for none
    TColumnType Type = TColumnType::Number;
};

// An empty cell, a number, or a text (UTF-8).
using TCell = std::variant<std::monostate, double, std::string>;

struct TTable {
    std::string Title; // UTF-8: the sheet's name in a workbook (at most 31 characters)
    std::vector<TColumn> Columns;
    std::size_t RowCount = 0;
    // Fills `cells` (resized to Columns.size() by the caller) with row `row`,
    // 0-based, without replacing or resizing the vector. May be called more
    // than once for the same row. A table made from a TFieldList (Fields.h)
    // fills exactly its columns by construction.
    std::function<void(std::size_t row, std::vector<TCell>& cells)> Row;
    // What a writer's message names row `row` by besides its number, such as
    // the file of the record it shows; unset where the number says enough.
    std::function<std::string(std::size_t row)> RowName{};
};

// A file format a table is written in; every one, in the order runs write
// them and Export… offers them.
enum class TTableFormat { Csv, Xlsx, Sav };
inline constexpr std::array<TTableFormat, 3> kTableFormats = {TTableFormat::Csv, TTableFormat::Xlsx,
                                                              TTableFormat::Sav};

// The file name ending of `format`, without the dot: "csv", "xlsx", "sav".
constexpr const char* Ending(TTableFormat format) {
    switch (format) {
    case TTableFormat::Xlsx:
        return "xlsx";
    case TTableFormat::Sav:
        return "sav";
    case TTableFormat::Csv:
        break;
    }
    return "csv";
}

// The formats a run writes its tables in: a set of TTableFormat.
struct TTableFormats {
    bool Csv = true;
    bool Xlsx = false;
    bool Sav = false;

    static constexpr TTableFormats Only(TTableFormat format) {
        return {format == TTableFormat::Csv, format == TTableFormat::Xlsx,
                format == TTableFormat::Sav};
    }
    constexpr bool Has(TTableFormat format) const {
        return format == TTableFormat::Xlsx ? Xlsx : format == TTableFormat::Sav ? Sav : Csv;
    }
};

// The most characters a workbook's cell holds.
inline constexpr std::size_t kXlsxTextLimit = 32767;
// The most bytes an SPSS string holds (a very long string's width).
inline constexpr std::size_t kSavTextLimit = 32767;

// The characters of a UTF-8 text, as a workbook counts them: every byte but
// the continuation bytes.
inline std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace tables
