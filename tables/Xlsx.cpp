/*
 * Writes tables as an xlsx workbook through libxlsxwriter in constant memory mode. WriteXlsx
 * creates the workbook inside a TWorkbookFile and adds three formats that every sheet shares. It
 * then writes a sheet per table through WriteSheet, followed by a codebook sheet from Codebook
 * when any column is labelled, closes the workbook and copies the finished file onto the stream.
 * TWorkbookOwner holds the scratch and the unclosed workbook, so a throw from any step frees them.
 * Every failure, whether of the library, a cell or a scratch file, leaves through FailWorkbook as
 * platform::EStreamError.
 */
#include "tables/Xlsx.h"

#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"
#include "tables/Csv.h"
#include "tables/XlsxScratch.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace tables {

void FailWorkbook(const std::string& reason) {
    throw platform::EStreamError("Cannot write the workbook: " + reason);
}

namespace {

// Column widths in characters: a column is never narrower than a plain sheet's
// default, nor wider than a screen can sensibly show.
constexpr double kMinWidth = 8.43;
constexpr std::size_t kMaxWidth = 60;
// The header also holds the autofilter's drop-down button.
constexpr std::size_t kFilterButtonWidth = 3;

// Turns any library error into a thrown failure carrying lxw_strerror's text.
void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        FailWorkbook(lxw_strerror(error));
    }
}

// Frees a workbook that was not closed, when a failure ends the writing early.
// lxw_workbook_free leaves open the file that holds a constant memory sheet's
// rows until workbook_close assembles it, so those are closed here. The
// scratch outlives the workbook, whose files it holds.
struct TWorkbookOwner {
    TScratch Scratch;
    lxw_workbook* Workbook = nullptr;
    // Every sheet added so far, so the destructor can reach and close their row files.
    std::vector<lxw_worksheet*> Sheets;

    explicit TWorkbookOwner(const std::string& scratchBeside) : Scratch(scratchBeside) {}
    TWorkbookOwner(const TWorkbookOwner&) = delete;
    TWorkbookOwner& operator=(const TWorkbookOwner&) = delete;
    ~TWorkbookOwner() {
        // Null when creation failed, or after WriteXlsx handed the workbook to workbook_close,
        // which frees it itself.
        if (Workbook == nullptr) {
            return;
        }
        for (lxw_worksheet* sheet : Sheets) {
            if (sheet->optimize_tmpfile != nullptr) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        }
        lxw_workbook_free(Workbook);
    }
};

// Owned by the workbook; made once in WriteXlsx and passed to every sheet.
struct TFormats {
    lxw_format* Header = nullptr;
    lxw_format* DateTime = nullptr;
    lxw_format* Date = nullptr; // a date alone
};

std::string CellPlace(const TTable& table, std::size_t row, std::size_t column) {
    return "sheet \"" + table.Title + "\", column \"" + table.Columns[column].Name + "\", " +
           RowPlace(table, row);
}

void CheckCell(lxw_error error, const TTable& table, std::size_t row, std::size_t column) {
    if (error != LXW_NO_ERROR) {
        FailWorkbook(CellPlace(table, row, column) + ": " + lxw_strerror(error));
    }
}

// Writes one cell of a data row (`row` 0-based among the data rows) and
// returns the characters it shows.
std::size_t WriteCell(lxw_worksheet* sheet, const TTable& table, const TFormats& formats,
                      std::size_t row, std::size_t column, const TCell& cell) {
    // Sheet row 0 holds the header, so data row 0 goes to sheet row 1.
    const auto sheetRow = static_cast<lxw_row_t>(row + 1);
    const auto sheetColumn = static_cast<lxw_col_t>(column);
    if (const auto* number = std::get_if<double>(&cell)) {
        // NaN and infinities leave the cell blank and add nothing to the column's width.
        if (!std::isfinite(*number)) {
            return 0;
        }
        CheckCell(worksheet_write_number(sheet, sheetRow, sheetColumn, *number, nullptr), table,
                  row, column);
        return ShortestNumber(*number).size();
    }
    const auto* text = std::get_if<std::string>(&cell);
    // A cell holding neither a double nor a string, or holding an empty string, stays blank.
    if (text == nullptr || text->empty()) {
        return 0;
    }
    // Only DateTime columns are parsed; text in any other column is written as a plain string,
    // never as a formula.
    if (table.Columns[column].Type == TColumnType::DateTime) {
        const auto value = ParseDateTime(*text);
        if (!value) {
            FailWorkbook(CellPlace(table, row, column) + ": \"" + *text +
                         "\" is not a date and time");
        }
        lxw_datetime dateTime{value->Year, value->Month,  value->Day,
                              value->Hour, value->Minute, static_cast<double>(value->Second)};
        // HasTime picks the format, so a date alone shows without a zero time.
        CheckCell(worksheet_write_datetime(sheet, sheetRow, sheetColumn, &dateTime,
                                           value->HasTime ? formats.DateTime : formats.Date),
                  table, row, column);
        return text->size();
    }
    CheckCell(worksheet_write_string(sheet, sheetRow, sheetColumn, text->c_str(), nullptr), table,
              row, column);
    // Counts characters through CharacterCount rather than bytes.
    return CharacterCount(*text);
}

// The sheet after the tables that says what each labelled column holds, in
// the words an SPSS file gives as its variable labels: sheet, column, label.
TTable Codebook(const std::vector<const TTable*>& sheets) {
    // Pointers into the tables of `sheets`, valid only while those live; WriteXlsx writes the
    // codebook before they go.
    struct TEntry {
        const std::string* Sheet;
        const TColumn* Column;
    };
    // Shared with the Row function, so the returned table keeps the entries alive without copying
    // them.
    auto entries = std::make_shared<std::vector<TEntry>>();
    for (const TTable* table : sheets) {
        for (const TColumn& column : table->Columns) {
            if (!column.Label.empty()) {
                entries->push_back({&table->Title, &column});
            }
        }
    }
    TTable codebook;
    codebook.Title = kCodebookSheet;
    codebook.Columns = {{"sheet", "Лист", TColumnType::Text},
                        {"column", "Столбец", TColumnType::Text},
                        {"label", "Что в столбце", TColumnType::Text}};
    // Zero when no column has a label; WriteXlsx then writes no codebook sheet.
    codebook.RowCount = entries->size();
    codebook.Row = [entries](std::size_t row, std::vector<TCell>& cells) {
        const TEntry& entry = (*entries)[row];
        cells[0] = *entry.Sheet;
        cells[1] = entry.Column->Name;
        cells[2] = entry.Column->Label;
    };
    return codebook;
}

void WriteSheet(TWorkbookOwner& owner, const TTable& table, const TFormats& formats) {
    lxw_workbook* workbook = owner.Workbook;
    // An empty title gives a null name, and the library then picks its default sheet name.
    const char* name = table.Title.empty() ? nullptr : table.Title.c_str();
    if (name != nullptr) {
        // Validating first yields the reason (too long, repeated or bad characters) instead of a
        // bare null from workbook_add_worksheet.
        const lxw_error error = workbook_validate_sheet_name(workbook, name);
        if (error != LXW_NO_ERROR) {
            FailWorkbook("sheet \"" + table.Title + "\": " + lxw_strerror(error));
        }
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name);
    if (sheet == nullptr) {
        // A null sheet may come from a scratch file that could not be made, so that reason is
        // thrown first.
        owner.Scratch.ThrowIfFailed();
        FailWorkbook("sheet \"" + table.Title + "\" cannot be added");
    }
    // Recorded before the checks below, so a failure in them still closes this sheet's row file in
    // ~TWorkbookOwner.
    owner.Sheets.push_back(sheet);
    if (!owner.Scratch.Owns(sheet->optimize_tmpfile)) {
        FailWorkbook("the library keeps the rows of sheet \"" + table.Title +
                     "\" where their writing cannot be checked");
    }
    const std::size_t columnCount = table.Columns.size();
    if (columnCount > LXW_COL_MAX) {
        FailWorkbook("sheet \"" + table.Title + "\" has more columns than a sheet holds");
    }
    // The header takes one row, so RowCount data rows need RowCount + 1 rows; RowCount equal to
    // LXW_ROW_MAX would need one more than a sheet has.
    if (table.RowCount >= LXW_ROW_MAX) {
        FailWorkbook("sheet \"" + table.Title + "\" has more rows than a sheet holds");
    }

    std::vector<std::size_t> widths(columnCount);
    for (std::size_t column = 0; column < columnCount; ++column) {
        const std::string& header = table.Columns[column].Name;
        Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), header.c_str(),
                                     formats.Header));
        // For example, a header "id" starts its column at 2 + 3 = 5 characters.
        widths[column] = CharacterCount(header) + kFilterButtonWidth;
    }
    // In constant memory mode every row goes to the sheet's data file when the
    // next one starts, so that only one row is ever held.
    std::vector<TCell> cells(columnCount);
    for (std::size_t row = 0; row < table.RowCount; ++row) {
        // Resetting before each Row call keeps a cell that Row leaves alone blank, instead of
        // holding the previous row's value.
        std::fill(cells.begin(), cells.end(), TCell());
        table.Row(row, cells);
        for (std::size_t column = 0; column < columnCount; ++column) {
            // One character of padding: a cell showing "12.5" asks for 5.
            widths[column] = std::max(
                widths[column], WriteCell(sheet, table, formats, row, column, cells[column]) + 1);
        }
    }

    // Clamped: a widest text of 100 characters gives 60, and one of 5 gives 8.43.
    for (std::size_t column = 0; column < columnCount; ++column) {
        const double width =
            std::max(kMinWidth, static_cast<double>(std::min(widths[column], kMaxWidth)));
        const auto sheetColumn = static_cast<lxw_col_t>(column);
        Check(worksheet_set_column(sheet, sheetColumn, sheetColumn, width, nullptr));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // With no columns, columnCount - 1 would wrap around, so no autofilter is set; otherwise it
    // covers the header and all RowCount data rows.
    if (columnCount > 0) {
        Check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.RowCount),
                                   static_cast<lxw_col_t>(columnCount - 1)));
    }
}

} // namespace

void WriteXlsx(const std::vector<const TTable*>& sheets, platform::TStream& stream,
               const std::string& scratchBeside) {
    // Declared before the owner, so the file outlives the workbook that the owner frees.
    TWorkbookFile file;
    const std::string& path = file.Path();
    lxw_workbook_options options{};
    // Rows must then be written in ascending order, header first, as WriteSheet does.
    options.constant_memory = LXW_TRUE;

    // The scratch is set up before any sheet is added, so the temporary files the library asks for
    // belong to it.
    TWorkbookOwner owner(scratchBeside);
    owner.Workbook = workbook_new_opt(path.c_str(), &options);
    if (owner.Workbook == nullptr) {
        FailWorkbook("out of memory");
    }
    TFormats formats;
    formats.Header = workbook_add_format(owner.Workbook);
    formats.DateTime = workbook_add_format(owner.Workbook);
    formats.Date = workbook_add_format(owner.Workbook);
    if (formats.Header == nullptr || formats.DateTime == nullptr || formats.Date == nullptr) {
        FailWorkbook("out of memory");
    }
    format_set_bold(formats.Header);
    format_set_num_format(formats.DateTime, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(formats.Date, "yyyy-mm-dd");

    for (const TTable* table : sheets) {
        WriteSheet(owner, *table, formats);
    }
    // The codebook always comes after every table sheet.
    if (const TTable codebook = Codebook(sheets); codebook.RowCount > 0) {
        WriteSheet(owner, codebook, formats);
    }
    // workbook_close frees the workbook whether or not it succeeds.
    lxw_workbook* workbook = std::exchange(owner.Workbook, nullptr);
    const lxw_error closed = workbook_close(workbook);
    // Scratch failures are thrown before the library's error, so a full disk reports the scratch
    // file's reason.
    owner.Scratch.ThrowIfFailed();
    Check(closed);
    // Reached only after every check has passed, so a failed workbook puts nothing on `stream`.
    file.CopyTo(stream);
} // NOLINT(clang-analyzer-core.StackAddressEscape): ~TScratch takes the scratch off its thread

} // namespace tables
