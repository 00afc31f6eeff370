#include "tables/Xlsx.h"

#include "platform/Descriptor.h"
#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"
#include "tables/Csv.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace tables {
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

// libxlsxwriter keeps the rows of a constant memory sheet, and each part of
// the package while workbook_close assembles it, in temporary files that it
// asks lxw_tmpfile() for, and it checks none of its writes to them: with
// their file system full, rows and whole parts went missing and the workbook
// still came out as if whole. The library calls lxw_tmpfile() through its
// table of dynamic symbols, so the definition at the end of this file, in the
// program, is the one it gets. While a workbook is written on a thread, each
// file asked for there is an unnamed file of that workbook's scratch, read
// and written through functions that keep the first failure; the workbook
// fails with it. WriteSheet also makes sure the rows' file is one of these,
// so that a library that made its files some other way is refused, not
// trusted.
class TScratch {
public:
    // In the folder of `beside`, or in memory when it is empty.
    explicit TScratch(const std::string& beside)
        : memory_(beside.empty()), folder_(platform::FolderOf(beside)), previous_(current_) {
        if (folder_.empty()) {
            folder_ = "./";
        }
        current_ = this;
    }
    ~TScratch() { current_ = previous_; }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    // The scratch of the workbook this thread writes, or nullptr.
    static TScratch* Current() { return current_; }

    // A new empty file open for reading and writing, or nullptr with the
    // failure kept.
    std::FILE* Make() {
        platform::TDescriptor fd(Create());
        if (!fd.IsOpen()) {
            Failed(errno);
            return nullptr;
        }
        auto file = std::make_unique<TFile>(TFile{fd.Get(), this, nullptr});
        std::FILE* stream = ::fopencookie(file.get(), "w+", {Read, Write, Seek, Close});
        if (stream == nullptr) {
            Failed(errno);
            return nullptr;
        }
        fd.Release();
        file->Stream = stream;
        open_.insert(stream);
        static_cast<void>(file.release()); // the stream's now: Close frees it
        std::setvbuf(stream, nullptr, _IOFBF, kBufferSize);
        return stream;
    }

    bool Owns(std::FILE* stream) const { return open_.count(stream) != 0; }

    // Throws the first failure of a scratch file, if there was one.
    void ThrowIfFailed() const {
        if (!error_.empty()) {
            Fail(error_);
        }
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    struct TFile {
        int Fd;
        TScratch* Owner;
        std::FILE* Stream;
    };

    // An unnamed file in the folder, or in memory; a file system without
    // unnamed files gets a named one, removed at once.
    int Create() const {
        if (memory_) {
            return ::memfd_create("workbook-scratch", MFD_CLOEXEC);
        }
        int fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
            std::string name = folder_ + ".milman-scratch-XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) {
                ::unlink(name.c_str());
            }
        }
        return fd;
    }

    void Failed(int error) {
        if (error_.empty()) {
            error_ = "a scratch file " + (memory_ ? std::string("in memory") : "in " + folder_) +
                     ": " + platform::SystemErrorText(error);
        }
    }

    // The functions of the files' streams. None throws: they run inside the
    // library's C code. A write takes all of its data or fails.
    static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
        auto* file = static_cast<TFile*>(cookie);
        for (;;) {
            const ssize_t n = ::read(file->Fd, buffer, size);
            if (n >= 0) {
                return n;
            }
            if (errno != EINTR) {
                file->Owner->Failed(errno);
                return -1;
            }
        }
    }

    static ssize_t Write(void* cookie, const char* buffer, std::size_t size) {
        auto* file = static_cast<TFile*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(file->Fd, buffer + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                file->Owner->Failed(n < 0 ? errno : EIO);
                return 0; // the stream marks itself failed
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto* file = static_cast<TFile*>(cookie);
        const off_t position = ::lseek(file->Fd, static_cast<off_t>(*offset), whence);
        if (position < 0) {
            file->Owner->Failed(errno);
            return -1;
        }
        *offset = position;
        return 0;
    }

    static int Close(void* cookie) {
        const std::unique_ptr<TFile> file(static_cast<TFile*>(cookie));
        file->Owner->open_.erase(file->Stream);
        if (::close(file->Fd) != 0) {
            file->Owner->Failed(errno);
            return -1;
        }
        return 0;
    }

    static inline thread_local TScratch* current_ = nullptr;
    bool memory_;
    std::string folder_; // ending in '/'

    TScratch* previous_;
    std::set<std::FILE*> open_;
    std::string error_;
};

// Frees a workbook that was not closed, when a failure ends the writing early.
// lxw_workbook_free leaves open the file that holds a constant memory sheet's
// rows until workbook_close assembles it, so those are closed here. The
// scratch outlives the workbook, whose files it holds.
struct TWorkbookOwner {
    TScratch Scratch;
    lxw_workbook* Workbook = nullptr;
    std::vector<lxw_worksheet*> Sheets;

    explicit TWorkbookOwner(const std::string& scratchBeside) : Scratch(scratchBeside) {}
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
    lxw_format* Date = nullptr; // a date alone
};

std::string CellPlace(const TTable& table, std::size_t row, std::size_t column) {
    return "sheet \"" + table.Title + "\", column \"" + table.Columns[column].Name + "\", " +
           RowPlace(table, row);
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
        CheckCell(worksheet_write_datetime(sheet, sheetRow, sheetColumn, &dateTime,
                                           value->HasTime ? formats.DateTime : formats.Date),
                  table, row, column);
        return text->size();
    }
    CheckCell(worksheet_write_string(sheet, sheetRow, sheetColumn, text->c_str(), nullptr), table,
              row, column);
    return CharacterCount(*text);
}

// The sheet after the tables that says what each labelled column holds, in
// the words an SPSS file gives as its variable labels: sheet, column, label.
TTable Codebook(const std::vector<const TTable*>& sheets) {
    struct TEntry {
        const std::string* Sheet;
        const TColumn* Column;
    };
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
    const char* name = table.Title.empty() ? nullptr : table.Title.c_str();
    if (name != nullptr) {
        const lxw_error error = workbook_validate_sheet_name(workbook, name);
        if (error != LXW_NO_ERROR) {
            Fail("sheet \"" + table.Title + "\": " + lxw_strerror(error));
        }
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name);
    if (sheet == nullptr) {
        owner.Scratch.ThrowIfFailed();
        Fail("sheet \"" + table.Title + "\" cannot be added");
    }
    owner.Sheets.push_back(sheet);
    if (!owner.Scratch.Owns(sheet->optimize_tmpfile)) {
        Fail("the library keeps the rows of sheet \"" + table.Title +
             "\" where their writing cannot be checked");
    }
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

void WriteXlsx(const std::vector<const TTable*>& sheets, platform::TStream& stream,
               const std::string& scratchBeside) {
    TMemoryFile file;
    const std::string path = file.Path();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;

    TWorkbookOwner owner(scratchBeside);
    owner.Workbook = workbook_new_opt(path.c_str(), &options);
    if (owner.Workbook == nullptr) {
        Fail("out of memory");
    }
    TFormats formats;
    formats.Header = workbook_add_format(owner.Workbook);
    formats.DateTime = workbook_add_format(owner.Workbook);
    formats.Date = workbook_add_format(owner.Workbook);
    if (formats.Header == nullptr || formats.DateTime == nullptr || formats.Date == nullptr) {
        Fail("out of memory");
    }
    format_set_bold(formats.Header);
    format_set_num_format(formats.DateTime, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(formats.Date, "yyyy-mm-dd");

    for (const TTable* table : sheets) {
        WriteSheet(owner, *table, formats);
    }
    if (const TTable codebook = Codebook(sheets); codebook.RowCount > 0) {
        WriteSheet(owner, codebook, formats);
    }
    // workbook_close frees the workbook whether or not it succeeds.
    lxw_workbook* workbook = std::exchange(owner.Workbook, nullptr);
    const lxw_error closed = workbook_close(workbook);
    owner.Scratch.ThrowIfFailed();
    Check(closed);
    file.CopyTo(stream);
} // NOLINT(clang-analyzer-core.StackAddressEscape): ~TScratch takes the scratch off its thread

} // namespace tables

// The library's maker of temporary files (see TScratch): a file of the
// workbook this thread writes. Outside WriteXlsx the library gets none, so
// that no file of it goes unchecked.
extern "C" FILE* lxw_tmpfile(char* /*tmpdir*/) {
    tables::TScratch* scratch = tables::TScratch::Current();
    if (scratch == nullptr) {
        errno = EPERM;
        return nullptr;
    }
    return scratch->Make();
}
