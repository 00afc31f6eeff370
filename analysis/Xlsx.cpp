#include "analysis/Xlsx.h"

#include "analysis/Csv.h"
#include "platform/Descriptor.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace analysis {
namespace {

// Column widths in characters: a column is never narrower than a plain sheet's
// default, nor wider than a screen can sensibly show.
constexpr double kMinWidth = 8.43;
constexpr std::size_t kMaxWidth = 60;
// The header also holds the autofilter's drop-down button.
constexpr std::size_t kFilterButtonWidth = 3;

[[noreturn]] void Fail(const std::string& reason) {
    throw platform::EStreamError("Cannot write the workbook: " + reason);
}

void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        Fail(lxw_strerror(error));
    }
}

// The characters of a UTF-8 text: every byte but the continuation bytes.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The workbook is assembled in a memory file that has no name on any file
// system: libxlsxwriter writes only to a file name, and /proc/self/fd/N names
// the open memory file without it appearing anywhere else. The file goes with
// its descriptor on every path.
class TMemoryFile {
public:
    TMemoryFile() : fd_(memfd_create("workbook.xlsx", MFD_CLOEXEC)) {
        if (!fd_.IsOpen()) {
            Fail(platform::SystemErrorText(errno));
        }
    }

    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_.Get()); }

    void CopyTo(platform::TStream& stream) const {
        if (::lseek(fd_.Get(), 0, SEEK_SET) != 0) {
            Fail(platform::SystemErrorText(errno));
        }
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const std::size_t count =
                platform::ReadFully(fd_.Get(), buffer.data(), buffer.size(),
                                    [](int error) { Fail(platform::SystemErrorText(error)); });
            if (count == 0) {
                break;
            }
            stream.WriteBuffer(buffer.data(), count);
        }
    }

private:
    platform::TDescriptor fd_;
};

// Frees a workbook that was not closed, when a failure ends the writing early.
// lxw_workbook_free leaves open the file that holds a constant memory sheet's
// rows until workbook_close assembles it, so those are closed here.
struct TWorkbookOwner {
    lxw_workbook* Workbook = nullptr;
    std::vector<lxw_worksheet*> Sheets;

    TWorkbookOwner() = default;
    TWorkbookOwner(const TWorkbookOwner&) = delete;
    TWorkbookOwner& operator=(const TWorkbookOwner&) = delete;
    ~TWorkbookOwner() {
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

struct TFormats {
    lxw_format* Header = nullptr;
    lxw_format* DateTime = nullptr;
};

std::string CellPlace(const TTable& table, std::size_t row, std::size_t column) {
    return "sheet \"" + table.Title + "\", column \"" + table.Columns[column].Name + "\", row " +
           std::to_string(row + 1);
}

void CheckCell(lxw_error error, const TTable& table, std::size_t row, std::size_t column) {
    if (error != LXW_NO_ERROR) {
        Fail(CellPlace(table, row, column) + ": " + lxw_strerror(error));
    }
}

// Writes one cell of a data row (`row` 0-based among the data rows) and
// returns the characters it shows.
std::size_t WriteCell(lxw_worksheet* sheet, const TTable& table, const TFormats& formats,
                      std::size_t row, std::size_t column, const TCell& cell) {
    const auto sheetRow = static_cast<lxw_row_t>(row + 1);
    const auto sheetColumn = static_cast<lxw_col_t>(column);
    if (const auto* number = std::get_if<double>(&cell)) {
        if (!std::isfinite(*number)) {
            return 0;
        }
        CheckCell(worksheet_write_number(sheet, sheetRow, sheetColumn, *number, nullptr), table,
                  row, column);
        return ShortestNumber(*number).size();
    }
    const auto* text = std::get_if<std::string>(&cell);
    if (text == nullptr || text->empty()) {
        return 0;
    }
    if (table.Columns[column].Type == TColumnType::DateTime) {
        const auto value = ParseDateTime(*text);
        if (!value) {
            Fail(CellPlace(table, row, column) + ": \"" + *text + "\" is not a date and time");
        }
        lxw_datetime dateTime{value->Year, value->Month,  value->Day,
                              value->Hour, value->Minute, static_cast<double>(value->Second)};
        CheckCell(
            worksheet_write_datetime(sheet, sheetRow, sheetColumn, &dateTime, formats.DateTime),
            table, row, column);
        return text->size();
    }
    CheckCell(worksheet_write_string(sheet, sheetRow, sheetColumn, text->c_str(), nullptr), table,
              row, column);
    return CharacterCount(*text);
}

void WriteSheet(TWorkbookOwner& owner, const TTable& table, const TFormats& formats) {
    lxw_workbook* workbook = owner.Workbook;
    const char* name = table.Title.empty() ? nullptr : table.Title.c_str();
    if (name != nullptr) {
        const lxw_error error = workbook_validate_sheet_name(workbook, name);
        if (error != LXW_NO_ERROR) {
            Fail("sheet \"" + table.Title + "\": " + lxw_strerror(error));
        }
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name);
    if (sheet == nullptr) {
        Fail("sheet \"" + table.Title + "\" cannot be added");
    }
    owner.Sheets.push_back(sheet);
    const std::size_t columnCount = table.Columns.size();
    if (columnCount > LXW_COL_MAX) {
        Fail("sheet \"" + table.Title + "\" has more columns than a sheet holds");
    }
    if (table.RowCount >= LXW_ROW_MAX) {
        Fail("sheet \"" + table.Title + "\" has more rows than a sheet holds");
    }

    std::vector<std::size_t> widths(columnCount);
    for (std::size_t column = 0; column < columnCount; ++column) {
        const std::string& header = table.Columns[column].Name;
        Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), header.c_str(),
                                     formats.Header));
        widths[column] = CharacterCount(header) + kFilterButtonWidth;
    }
    // In constant memory mode every row goes to the sheet's data file when the
    // next one starts, so that only one row is ever held.
    std::vector<TCell> cells(columnCount);
    for (std::size_t row = 0; row < table.RowCount; ++row) {
        std::fill(cells.begin(), cells.end(), TCell());
        table.Row(row, cells);
        for (std::size_t column = 0; column < columnCount; ++column) {
            widths[column] = std::max(
                widths[column], WriteCell(sheet, table, formats, row, column, cells[column]) + 1);
        }
    }

    for (std::size_t column = 0; column < columnCount; ++column) {
        const double width =
            std::max(kMinWidth, static_cast<double>(std::min(widths[column], kMaxWidth)));
        const auto sheetColumn = static_cast<lxw_col_t>(column);
        Check(worksheet_set_column(sheet, sheetColumn, sheetColumn, width, nullptr));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    if (columnCount > 0) {
        Check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.RowCount),
                                   static_cast<lxw_col_t>(columnCount - 1)));
    }
}

} // namespace

void WriteXlsx(const std::vector<const TTable*>& sheets, platform::TStream& stream) {
    TMemoryFile file;
    const std::string path = file.Path();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;

    TWorkbookOwner owner;
    owner.Workbook = workbook_new_opt(path.c_str(), &options);
    if (owner.Workbook == nullptr) {
        Fail("out of memory");
    }
    TFormats formats;
    formats.Header = workbook_add_format(owner.Workbook);
    formats.DateTime = workbook_add_format(owner.Workbook);
    if (formats.Header == nullptr || formats.DateTime == nullptr) {
        Fail("out of memory");
    }
    format_set_bold(formats.Header);
    format_set_num_format(formats.DateTime, "yyyy-mm-dd hh:mm:ss");

    for (const TTable* table : sheets) {
        WriteSheet(owner, *table, formats);
    }
    // workbook_close frees the workbook whether or not it succeeds.
    lxw_workbook* workbook = std::exchange(owner.Workbook, nullptr);
    Check(workbook_close(workbook));
    file.CopyTo(stream);
}

} // namespace analysis
