// The table writers: CSV compared byte for byte, the workbook read back by
// openpyxl and the SPSS file by PSPP, so that each file is checked by a program
// that did not write it.
#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "tables/Csv.h"
#include "tables/Sav.h"
#include "tables/Table.h"
#include "tables/Xlsx.h"
#include "tests/support/TestSupport.h"

#include <array>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tables::TCell;
using tables::TColumnType;
using tables::TTable;
using testsupport::ProgramExists;
using testsupport::RunShell;
using testsupport::ShellQuote;

// One row of the fixture. FixtureTable turns an empty Date and a missing Mean into empty cells,
// not into empty text or a number.
struct TFixtureRow {
    std::string Code;
    std::string Name;
    std::string Date; // empty for none
    double Score = 0;
    std::optional<double> Mean;
};

// Texts a spreadsheet would take for formulas, texts that need quoting, and
// numbers whose shortest form is long or has an exponent.
const std::vector<TFixtureRow>& FixtureRows() {
    // The rows are built once on the first call and shared by every test. The names start with
    // each character that SafeText prefixes with an apostrophe, and there is a Cyrillic name plus
    // a comma and quotes that force CSV quoting. The means include 1/3 and 7/3, whose exact
    // shortest forms take sixteen and seventeen digits, and 1e-05, which is written with an
    // exponent.
    static const std::vector<TFixtureRow> rows = {
        {"R01", "=HYPERLINK(\"x\")", "2024-03-05 14:07:09", 6, 1.0 / 3},
        {"R02", "+1", "", 12, std::nullopt},
        {"R03", "-2", "1999-12-31 23:59:59", 0, -2.5},
        {"R04", "@a", "2000-02-29 00:00:00", -3, 1e-05},
        {"R05", "\tTab", "2024-01-01 08:00:00", 100, 7.0 / 3},
        {"R06", "\rCR", "2024-06-30 23:00:01", 7, 4},
        {"R07", "Иванова Анна", "2024-06-30 23:00:01", 8, 0.5},
        {"R08", "a,b", "2024-06-30 23:00:01", 9, 10},
        {"R09", "say \"hi\"", "2024-06-30 23:00:01", 10, 11},
    };
    return rows;
}

// The table has nine rows and five columns: two text, one date-time and two numbers. Row reads
// FixtureRows().at(row), so a request for a row past the ninth throws std::out_of_range.
TTable FixtureTable() {
    TTable table;
    table.Title = "Баллы";
    table.Columns = {
        {"code", "Код респондента", TColumnType::Text},
        {"name", "Имя", TColumnType::Text},
        {"date", "Дата обследования", TColumnType::DateTime},
        {"score", "Балл", TColumnType::Number},
        {"mean", "Среднее", TColumnType::Number},
    };
    table.RowCount = FixtureRows().size();
    table.Row = [](std::size_t row, std::vector<TCell>& cells) {
        const TFixtureRow& values = FixtureRows().at(row);
        cells[0] = values.Code;
        cells[1] = values.Name;
        // R02's date becomes an empty cell rather than an empty string, so CSV shows nothing there
        // and PSPP shows a blank.
        cells[2] = values.Date.empty() ? TCell() : TCell(values.Date);
        cells[3] = values.Score;
        // R02's mean is empty in the same way, so its CSV line ends with a comma and nothing after
        // it.
        cells[4] = values.Mean ? TCell(*values.Mean) : TCell();
    };
    return table;
}

// A table of one column whose rows all hold `cell`.
TTable OneColumnTable(const std::string& name, TColumnType type, TCell cell, std::size_t rows = 1) {
    TTable table;
    table.Title = "Лист";
    table.Columns = {{name, "", type}};
    table.RowCount = rows;
    // The cell is moved into the capture once and copied into cells[0] on each call. The row index
    // is ignored, so every row holds the same cell.
    table.Row = [cell = std::move(cell)](std::size_t, std::vector<TCell>& cells) {
        cells[0] = cell;
    };
    return table;
}

// Counts the writes that reach a memory stream; fails the write that would
// take the stream past `limit` bytes.
class TCountingStream : public platform::TMemoryStream {
public:
    explicit TCountingStream(std::size_t limit = SIZE_MAX) : limit_(limit) {}
    // Every call is counted, even a refused one. A write that would pass the limit writes nothing
    // and returns 0: with a limit of 1000 and 990 bytes held, a 20-byte write is refused and a
    // 10-byte one goes through.
    std::size_t Write(const void* buffer, std::size_t count) override {
        ++writes_;
        if (ByteSize() + count > limit_) {
            return 0;
        }
        return TMemoryStream::Write(buffer, count);
    }
    int Writes() const { return writes_; }

private:
    std::size_t limit_;
    int writes_ = 0;
};

// Takes ByteSize bytes from Memory(), so NUL bytes and the byte order mark are kept.
std::string Contents(const platform::TMemoryStream& stream) {
    return {reinterpret_cast<const char*>(stream.Memory()), stream.ByteSize()};
}

void WriteFile(const fs::path& path, const std::function<void(platform::TStream&)>& write) {
    // The writer callback gets the stream that WriteFileAtomically opens for this path.
    platform::WriteFileAtomically(path.string(), write);
}

std::string Repeated(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    // getline splits on '\n' and drops it, so a trailing newline adds no empty last line. A '\r'
    // stays in the line.
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------- cell texts

TEST(CellText, SafeTextDefusesFormulaStarts) {
    // These cases give an apostrophe to texts that start with =, +, -, @, tab or carriage return.
    // Empty text, such a character later in the text or after a space, a leading apostrophe, a
    // line feed and Cyrillic text are left as they are.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@a", "'@a"},
        {"\tTab", "'\tTab"},
        {"\rCR", "'\rCR"},
        {"", ""},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"'quoted", "'quoted"},
        {"\nLF", "\nLF"},
        {"Иванова", "Иванова"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(tables::SafeText(text), expected) << text;
    }
}

TEST(CellText, ShortestNumberReadsBackExactly) {
    const std::vector<std::pair<double, std::string>> cases = {
        {6.0, "6"},
        {6.5, "6.5"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {7.0 / 3, "2.3333333333333335"},
        {1.0 / 3, "0.3333333333333333"},
        {1e-05, "1e-05"},
        {0.1, "0.1"},
        {123456789.0, "123456789"},
        {1e21, "1e+21"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(tables::ShortestNumber(value), expected) << expected;
        // Reading the text back with strtod must give the same double, so the shortest form is
        // also exact. For 7/3 that takes all seventeen digits of 2.3333333333333335.
        EXPECT_EQ(std::strtod(tables::ShortestNumber(value).c_str(), nullptr), value);
    }
}

TEST(CellText, ParseDateTimeTakesRealDatesOnly) {
    const auto parsed = tables::ParseDateTime("2024-02-29 23:59:58");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Year, 2024);
    EXPECT_EQ(parsed->Month, 2);
    EXPECT_EQ(parsed->Day, 29);
    EXPECT_EQ(parsed->Hour, 23);
    EXPECT_EQ(parsed->Minute, 59);
    EXPECT_EQ(parsed->Second, 58);
    EXPECT_TRUE(parsed->HasTime);
    // A date alone is its midnight, and says it has no time.
    const auto day = tables::ParseDateTime("2024-03-05");
    ASSERT_TRUE(day);
    EXPECT_EQ(std::tie(day->Year, day->Month, day->Day, day->Hour, day->Minute, day->Second),
              std::make_tuple(2024, 3, 5, 0, 0, 0));
    EXPECT_FALSE(day->HasTime);

    // These are accepted: the years 1900 and 9999 at the ends of the range, and the 2000 leap day
    // (2000 is a century year divisible by 400), each with and without a time.
    for (const char* valid : {"1900-01-01 00:00:00", "2000-02-29 12:00:00", "9999-12-31 23:59:59",
                              "1900-01-01", "2000-02-29", "9999-12-31"}) {
        EXPECT_TRUE(tables::ParseDateTime(valid)) << valid;
    }
    // These are refused: a trailing space, a month or day without its leading zero, a time without
    // seconds, a T separator, and February 29 in 2023 and in 1900, which is a century not
    // divisible by 400. Also refused are dates before 1900, month 13 or 0, April 31, day 0, hour
    // 24, minute or second 60, a letter among the digits and a sign before the year.
    for (const char* invalid : {"",
                                "2024-03-05 ",
                                "2024-02-30",
                                "1899-12-31",
                                "2024-3-05",
                                "2024-03-5",
                                "2024-03-05 14:07",
                                "2024-03-05T14:07:09",
                                "2024-3-05 14:07:09",
                                "2024-03-05 14:07:09 ",
                                "2023-02-29 00:00:00",
                                "1900-02-29 00:00:00",
                                "1899-12-31 23:59:59",
                                "2024-13-01 00:00:00",
                                "2024-04-31 00:00:00",
                                "2024-00-10 00:00:00",
                                "2024-01-00 00:00:00",
                                "2024-01-01 24:00:00",
                                "2024-01-01 00:60:00",
                                "2024-01-01 00:00:60",
                                "2024-01-01 0a:00:00",
                                "+024-01-01 00:00:00"}) {
        EXPECT_FALSE(tables::ParseDateTime(invalid)) << invalid;
    }
}

// ---------------------------------------------------------------------- CSV

TEST(CsvWriter, FixtureBytes) {
    platform::TMemoryStream stream;
    tables::WriteCsv(FixtureTable(), stream);
    // The file starts with a UTF-8 byte order mark, uses the column names (not their labels) as
    // the header and ends lines with CRLF. R01, R06, R08 and R09 are quoted, with inner quotes
    // doubled, because they hold a quote, carriage return or comma. R05's tab and the apostrophes
    // added by SafeText go out unquoted. Empty cells leave nothing between the commas.
    const std::string expected = "\xEF\xBB\xBF"
                                 "code,name,date,score,mean\r\n"
                                 "R01,\"'=HYPERLINK(\"\"x\"\")\",2024-03-05 14:07:09,6,"
                                 "0.3333333333333333\r\n"
                                 "R02,'+1,,12,\r\n"
                                 "R03,'-2,1999-12-31 23:59:59,0,-2.5\r\n"
                                 "R04,'@a,2000-02-29 00:00:00,-3,1e-05\r\n"
                                 "R05,'\tTab,2024-01-01 08:00:00,100,2.3333333333333335\r\n"
                                 "R06,\"'\rCR\",2024-06-30 23:00:01,7,4\r\n"
                                 "R07,Иванова Анна,2024-06-30 23:00:01,8,0.5\r\n"
                                 "R08,\"a,b\",2024-06-30 23:00:01,9,10\r\n"
                                 "R09,\"say \"\"hi\"\"\",2024-06-30 23:00:01,10,11\r\n";
    EXPECT_EQ(Contents(stream), expected);
}

TEST(CsvWriter, EmptyTableIsBomAndHeader) {
    TTable table = FixtureTable();
    // With no rows, the header still follows the byte order mark.
    table.RowCount = 0;
    platform::TMemoryStream stream;
    tables::WriteCsv(table, stream);
    EXPECT_EQ(Contents(stream), "\xEF\xBB\xBF"
                                "code,name,date,score,mean\r\n");
}

TEST(CsvWriter, NonFiniteNumbersAreEmpty) {
    // Each NaN row becomes an empty line after the header, the same as an empty cell would.
    TTable table = OneColumnTable("x", TColumnType::Number, std::nan(""), 2);
    platform::TMemoryStream stream;
    tables::WriteCsv(table, stream);
    EXPECT_EQ(Contents(stream), "\xEF\xBB\xBFx\r\n\r\n\r\n");
}

TEST(CsvWriter, LargeTableGoesOutInFewWrites) {
    // The fixture's rows 2,300 times over: about 1.3 MB, which 64 KiB chunks
    // carry in about twenty writes; a write per field or per row would take
    // thousands.
    const std::size_t repeats = 2300;
    TTable table = FixtureTable();
    table.RowCount = FixtureRows().size() * repeats;
    // The original Row is copied first. The replacement maps row 9 back to row 0, row 10 to row 1
    // and so on, so the 20,700 rows repeat the fixture.
    const auto fixtureRow = table.Row;
    table.Row = [fixtureRow](std::size_t row, std::vector<TCell>& cells) {
        fixtureRow(row % FixtureRows().size(), cells);
    };
    TCountingStream stream;
    tables::WriteCsv(table, stream);
    const std::string text = Contents(stream);
    // The bound is the output size in whole 64 KiB chunks plus two. The integer division drops the
    // partial last chunk, and the extra two allow for it.
    EXPECT_LE(stream.Writes(), static_cast<int>(text.size() / (64 * 1024)) + 2);

    platform::TMemoryStream small;
    tables::WriteCsv(FixtureTable(), small);
    const std::string fixture = Contents(small);
    // The header ends at the first CRLF and carries the byte order mark with it. So expected holds
    // the mark and header once, followed by the fixture's body 2,300 times.
    const std::size_t headerEnd = fixture.find("\r\n") + 2;
    std::string expected = fixture.substr(0, headerEnd);
    for (std::size_t i = 0; i < repeats; ++i) {
        expected += fixture.substr(headerEnd);
    }
    // Using == inside EXPECT_TRUE keeps a failure from printing both megabyte-long strings.
    EXPECT_TRUE(text == expected);
}

// --------------------------------------------------------------------- xlsx

// A Python interpreter with openpyxl, or nullopt.
std::optional<std::string> OpenpyxlPython() {
    // python3 on the PATH is tried before /usr/bin/python3. The first one that imports openpyxl
    // with exit status 0 is used, and its output is thrown away.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string command = std::string(python) + " -c 'import openpyxl' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            return python;
        }
    }
    return std::nullopt;
}

// Row 0 holds 30 Latin letters and 100 Cyrillic ones (200 bytes), which the width checks use. Row
// 1's empty note does not show up as a cell in the read-back, as the expected lines show.
TTable SummaryTable() {
    TTable table;
    table.Title = "Сводка";
    table.Columns = {
        {"scale", "Шкала", TColumnType::Text},
        {"n", "Число", TColumnType::Number},
        // Long texts show how widths count characters and where they stop.
        {"note", "Примечание", TColumnType::Text},
    };
    table.RowCount = 2;
    table.Row = [](std::size_t row, std::vector<TCell>& cells) {
        cells[0] = row == 0 ? std::string(30, 'a') : std::string("Ж");
        cells[1] = static_cast<double>(row + 1);
        cells[2] = row == 0 ? Repeated("Я", 100) : std::string();
    };
    return table;
}

class XlsxWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so the workbook tests are reported as skipped
        // when no reader exists.
        python_ = OpenpyxlPython();
        if (!python_) {
            GTEST_SKIP() << "no python3 with openpyxl to read the workbook back";
        }
    }

    // The facts read_xlsx.py prints about the workbook at `path`.
    std::vector<std::string> ReadBack(const fs::path& path) {
        // The script's standard error is joined to its output, so a Python failure shows in the
        // failure message. TABLES_TEST_DIR names the folder that holds read_xlsx.py.
        const auto [status, output] =
            RunShell(*python_ + " " + ShellQuote(std::string(TABLES_TEST_DIR) + "/read_xlsx.py") +
                     " " + ShellQuote(path.string()) + " 2>&1");
        EXPECT_EQ(status, 0) << output;
        return Lines(output);
    }

    // Each test gets its own fixture object, and so a fresh temporary folder that is removed when
    // the test ends.
    testsupport::TTempFolder folder_;
    std::optional<std::string> python_;
};

TEST_F(XlsxWriter, RoundTripThroughOpenpyxl) {
    const fs::path path = folder_.Path() / "tables.xlsx";
    const TTable scores = FixtureTable();
    const TTable summary = SummaryTable();
    WriteFile(path, [&](platform::TStream& stream) {
        // The two tables become sheets in this order. The expected lines show a third sheet, the
        // codebook, after them.
        tables::WriteXlsx({&scores, &summary}, stream);
    });

    const std::vector<std::string> lines = ReadBack(path);
    std::vector<std::string> cells;
    std::map<std::string, double> widths; // "sheet column" -> width
    std::string sheet;
    for (const std::string& line : lines) {
        // rfind at position 0 tests whether the line starts with the prefix. A sheet line sets the
        // current sheet and still goes to cells, because the width test below is a separate if.
        if (line.rfind("sheet\t", 0) == 0) {
            sheet = line.substr(6);
        }
        if (line.rfind("width\t", 0) == 0) {
            const std::size_t tab = line.find('\t', 6);
            // A width line names a column letter and a width after tabs. It is stored under the
            // current sheet and that letter, such as "Баллы B". Every other line goes to cells in
            // its order.
            widths[sheet + " " + line.substr(6, tab - 6)] = std::stod(line.substr(tab + 1));
        } else {
            cells.push_back(line);
        }
    }

    // Each line holds the address, the cell type (s for text, d for date, n for number), bold for
    // the header row, the number format and Python's repr of the value. The header row is frozen
    // and filtered over the used range: five columns and nine rows plus the header give A1:E10.
    // Texts carry no SafeText apostrophe, and the empty cells C3 and E3 have no line.
    std::vector<std::string> expected = {
        "sheet\tБаллы",
        "freeze\tA2",
        "filter\tA1:E10",
        "cell\tA1\ts\tbold\tGeneral\t'code'",
        "cell\tB1\ts\tbold\tGeneral\t'name'",
        "cell\tC1\ts\tbold\tGeneral\t'date'",
        "cell\tD1\ts\tbold\tGeneral\t'score'",
        "cell\tE1\ts\tbold\tGeneral\t'mean'",
        "cell\tA2\ts\tplain\tGeneral\t'R01'",
        "cell\tB2\ts\tplain\tGeneral\t'=HYPERLINK(\"x\")'",
        "cell\tC2\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2024, 3, 5, 14, 7, 9)",
        "cell\tD2\tn\tplain\tGeneral\t6",
        "cell\tE2\tn\tplain\tGeneral\t0.3333333333333333",
        "cell\tA3\ts\tplain\tGeneral\t'R02'",
        "cell\tB3\ts\tplain\tGeneral\t'+1'",
        "cell\tD3\tn\tplain\tGeneral\t12",
        "cell\tA4\ts\tplain\tGeneral\t'R03'",
        "cell\tB4\ts\tplain\tGeneral\t'-2'",
        "cell\tC4\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(1999, 12, 31, 23, 59, 59)",
        "cell\tD4\tn\tplain\tGeneral\t0",
        "cell\tE4\tn\tplain\tGeneral\t-2.5",
        "cell\tA5\ts\tplain\tGeneral\t'R04'",
        "cell\tB5\ts\tplain\tGeneral\t'@a'",
        "cell\tC5\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2000, 2, 29, 0, 0)",
        "cell\tD5\tn\tplain\tGeneral\t-3",
        "cell\tE5\tn\tplain\tGeneral\t1e-05",
        "cell\tA6\ts\tplain\tGeneral\t'R05'",
        "cell\tB6\ts\tplain\tGeneral\t'\\tTab'",
        "cell\tC6\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2024, 1, 1, 8, 0)",
        "cell\tD6\tn\tplain\tGeneral\t100",
        // libxlsxwriter writes 16 significant digits, one more than a
        // spreadsheet shows.
        "cell\tE6\tn\tplain\tGeneral\t2.333333333333333",
        "cell\tA7\ts\tplain\tGeneral\t'R06'",
        // A carriage return travels as the escape that spreadsheet programs
        // decode; openpyxl leaves it as it stands.
        "cell\tB7\ts\tplain\tGeneral\t'_x000D_CR'",
        "cell\tC7\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2024, 6, 30, 23, 0, 1)",
        "cell\tD7\tn\tplain\tGeneral\t7",
        "cell\tE7\tn\tplain\tGeneral\t4",
        "cell\tA8\ts\tplain\tGeneral\t'R07'",
        "cell\tB8\ts\tplain\tGeneral\t'Иванова Анна'",
        "cell\tC8\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2024, 6, 30, 23, 0, 1)",
        "cell\tD8\tn\tplain\tGeneral\t8",
        "cell\tE8\tn\tplain\tGeneral\t0.5",
        "cell\tA9\ts\tplain\tGeneral\t'R08'",
        "cell\tB9\ts\tplain\tGeneral\t'a,b'",
        "cell\tC9\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2024, 6, 30, 23, 0, 1)",
        "cell\tD9\tn\tplain\tGeneral\t9",
        "cell\tE9\tn\tplain\tGeneral\t10",
        "cell\tA10\ts\tplain\tGeneral\t'R09'",
        "cell\tB10\ts\tplain\tGeneral\t'say \"hi\"'",
        "cell\tC10\td\tplain\tyyyy-mm-dd hh:mm:ss\tdatetime.datetime(2024, 6, 30, 23, 0, 1)",
        "cell\tD10\tn\tplain\tGeneral\t10",
        "cell\tE10\tn\tplain\tGeneral\t11",
        "sheet\tСводка",
        "freeze\tA2",
        "filter\tA1:C3",
        "cell\tA1\ts\tbold\tGeneral\t'scale'",
        "cell\tB1\ts\tbold\tGeneral\t'n'",
        "cell\tC1\ts\tbold\tGeneral\t'note'",
        "cell\tA2\ts\tplain\tGeneral\t'" + std::string(30, 'a') + "'",
        "cell\tB2\tn\tplain\tGeneral\t1",
        "cell\tC2\ts\tplain\tGeneral\t'" + Repeated("Я", 100) + "'",
        "cell\tA3\ts\tplain\tGeneral\t'Ж'",
        "cell\tB3\tn\tplain\tGeneral\t2",
        // Then the codebook: every labelled column with its label, as the
        // SPSS file of the same table labels its variables.
        "sheet\tОписание столбцов",
        "freeze\tA2",
        "filter\tA1:C9",
        "cell\tA1\ts\tbold\tGeneral\t'sheet'",
        "cell\tB1\ts\tbold\tGeneral\t'column'",
        "cell\tC1\ts\tbold\tGeneral\t'label'",
    };
    // The codebook has one row per column of every sheet, in sheet order. Eight rows below the
    // header give the filter A1:C9.
    const std::array<std::array<const char*, 3>, 8> labelled = {{
        {"Баллы", "code", "Код респондента"},
        {"Баллы", "name", "Имя"},
        {"Баллы", "date", "Дата обследования"},
        {"Баллы", "score", "Балл"},
        {"Баллы", "mean", "Среднее"},
        {"Сводка", "scale", "Шкала"},
        {"Сводка", "n", "Число"},
        {"Сводка", "note", "Примечание"},
    }};
    for (std::size_t row = 0; row < labelled.size(); ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            // 'A' + column gives the letters A to C, and the rows start at 2, under the header.
            expected.push_back("cell\t" + std::string(1, static_cast<char>('A' + column)) +
                               std::to_string(row + 2) + "\ts\tplain\tGeneral\t'" +
                               labelled[row][column] + "'");
        }
    }
    // The loop runs to the end of the longer list and fills the gap with (none), so each missing
    // or extra line shows as its own mismatch.
    for (std::size_t i = 0; i < std::max(cells.size(), expected.size()); ++i) {
        EXPECT_EQ(i < cells.size() ? cells[i] : "(none)",
                  i < expected.size() ? expected[i] : "(none)");
    }

    // Widths follow the longest text in characters (a Cyrillic letter is two
    // bytes but one character), with the header's filter button, capped.
    ASSERT_EQ(widths.size(), 11U);            // the codebook's three columns too
    EXPECT_NEAR(widths["Баллы B"], 17, 2);    // "=HYPERLINK("x")" is 15 characters
    EXPECT_NEAR(widths["Баллы C"], 20, 2);    // "yyyy-mm-dd hh:mm:ss"
    EXPECT_LT(widths["Баллы A"], 10);         // short codes keep the default width
    EXPECT_NEAR(widths["Сводка A"], 31, 2);   // 30 letters
    EXPECT_NEAR(widths["Сводка C"], 60, 1.5); // 100 letters, capped
}

TEST_F(XlsxWriter, ADateAloneIsADateCellShownWithoutATime) {
    // Both rows hold the same date without a time. Each must appear exactly once as a date cell
    // with the format yyyy-mm-dd and a value at midnight.
    const TTable table =
        OneColumnTable("when", TColumnType::DateTime, std::string("2011-06-22"), 2);
    const fs::path path = folder_.Path() / "date.xlsx";
    WriteFile(path, [&](platform::TStream& stream) { tables::WriteXlsx({&table}, stream); });
    const std::vector<std::string> lines = ReadBack(path);
    for (const char* cell : {"A2", "A3"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "cell\t" + std::string(cell) +
                                 "\td\tplain\tyyyy-mm-dd\tdatetime.datetime(2011, 6, 22, 0, 0)"),
                  1)
            << cell;
    }
}

TEST_F(XlsxWriter, SheetNamesCountCharacters) {
    // 31 Cyrillic letters are 62 bytes, yet a valid sheet name.
    TTable table = OneColumnTable("x", TColumnType::Number, 1.0);
    // 31 characters is the longest sheet name a spreadsheet allows, but in bytes this title is 62.
    table.Title = Repeated("Ы", 31);
    const fs::path path = folder_.Path() / "long-name.xlsx";
    WriteFile(path, [&](platform::TStream& stream) { tables::WriteXlsx({&table}, stream); });
    const std::vector<std::string> lines = ReadBack(path);
    ASSERT_FALSE(lines.empty());
    // The first line read back is the sheet line, so it shows whether the full title survived.
    EXPECT_EQ(lines[0], "sheet\t" + Repeated("Ы", 31));
}

// Failures of the workbook writer; none needs a reader. The memory file and
// libxlsxwriter's scratch files are closed on every path.
std::size_t OpenDescriptors() {
    // Counts the process's open descriptors by listing /proc/self/fd, which Linux provides. The
    // iterator's own descriptor is counted on both calls, so the two counts still compare.
    const fs::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

TEST(XlsxWriterFailure, RefusesWhatAWorkbookCannotHold) {
    const std::size_t descriptors = OpenDescriptors();
    const TTable good = OneColumnTable("x", TColumnType::Number, 1.0);
    // Each case breaks one rule. A 32-character title is one past the longest sheet name, brackets
    // are not allowed in sheet names, two sheets share one title, February 30 is not a date, and
    // 32,768 characters is one past what a cell holds.
    TTable tooLong = good;
    tooLong.Title = Repeated("Ы", 32);
    TTable bracket = good;
    bracket.Title = "a[1]";
    TTable badDate =
        OneColumnTable("when", TColumnType::DateTime, std::string("2024-02-30 10:00:00"));
    const TTable longText = OneColumnTable("x", TColumnType::Text, Repeated("Ж", 32768));
    const std::vector<std::pair<std::string, std::vector<const TTable*>>> cases = {
        {"32-character name", {&tooLong}},
        {"bracket in name", {&bracket}},
        {"repeated name", {&good, &good}},
        {"impossible date", {&badDate}},
        {"text longer than a cell holds", {&longText}},
    };
    for (const auto& [what, sheets] : cases) {
        platform::TMemoryStream stream;
        // Each case must throw EStreamError before any byte reaches the stream.
        EXPECT_THROW(tables::WriteXlsx(sheets, stream), platform::EStreamError) << what;
        EXPECT_EQ(stream.ByteSize(), 0U) << what;
    }
    // The count matches the one taken before all five cases, so none of the refused workbooks left
    // a descriptor open.
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(XlsxWriterFailure, RowAndStreamFailuresComeThrough) {
    const std::size_t descriptors = OpenDescriptors();
    TTable table = FixtureTable();
    // The row callback throws at row 3, and the std::runtime_error must reach the caller as it is.
    table.Row = [](std::size_t row, std::vector<TCell>&) {
        if (row == 3) {
            throw std::runtime_error("row failed");
        }
    };
    platform::TMemoryStream stream;
    EXPECT_THROW(tables::WriteXlsx({&table}, stream), std::runtime_error);

    const TTable fixture = FixtureTable();
    // The workbook does not fit in 1000 bytes, so a write is refused and EWriteError must come
    // out. The descriptor check after it covers both failures in this test.
    TCountingStream full(1000);
    EXPECT_THROW(tables::WriteXlsx({&fixture}, full), platform::EWriteError);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// ---------------------------------------------------------------------- sav

class SavWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // pspp-convert reads back the values and pspp the dictionary, so without either one the
        // test is skipped.
        if (!ProgramExists("pspp") || !ProgramExists("pspp-convert")) {
            GTEST_SKIP() << "PSPP (pspp, pspp-convert) is not installed to read the file back";
        }
    }

    fs::path Write(const TTable& table) {
        // Every call writes the same file name, so a second call in a test replaces the first
        // file.
        fs::path path = folder_.Path() / "table.sav";
        WriteFile(path, [&](platform::TStream& stream) { tables::WriteSav(table, stream); });
        return path;
    }

    // The cases as pspp-convert writes them to CSV.
    std::string Values(const fs::path& path) {
        const fs::path csv = folder_.Path() / "values.csv";
        // In the CSV that pspp-convert writes, dates read MM/DD/YYYY HH:MM:SS and a missing number
        // is a single space, as the expected texts show.
        const auto [status, output] = RunShell("pspp-convert " + ShellQuote(path.string()) + " " +
                                               ShellQuote(csv.string()) + " 2>&1");
        EXPECT_EQ(status, 0) << output;
        return testsupport::ReadAll(csv);
    }

    // PSPP's dictionary table and file information, as CSV lines.
    std::vector<std::string> Dictionary(const fs::path& path) {
        const fs::path syntax = folder_.Path() / "dictionary.sps";
        // GET FILE loads the file, DISPLAY DICTIONARY prints the variable table, and SYSFILE INFO
        // prints the file's encoding and case count.
        const std::string commands = "GET FILE='" + path.string() +
                                     "'.\nDISPLAY DICTIONARY.\nSYSFILE INFO FILE='" +
                                     path.string() + "'.\n";
        WriteFile(syntax, [&commands](platform::TStream& stream) {
            stream.WriteBuffer(commands.data(), commands.size());
        });
        const fs::path output = folder_.Path() / "dictionary.csv";
        // -O format=csv makes pspp write its output tables as CSV lines into the output file.
        const auto [status, messages] =
            RunShell("pspp -O format=csv -o " + ShellQuote(output.string()) + " " +
                     ShellQuote(syntax.string()) + " 2>&1");
        EXPECT_EQ(status, 0) << messages;
        const std::string text = testsupport::ReadAll(output);
        // If PSPP reports a warning or an error in its output, the test fails even when the exit
        // status is 0.
        EXPECT_EQ(text.find("warning"), std::string::npos) << text;
        EXPECT_EQ(text.find("error"), std::string::npos) << text;
        return Lines(text);
    }

    testsupport::TTempFolder folder_;
};

TEST_F(SavWriter, FixtureReadBackByPspp) {
    // The file goes through WriteFileAtomically, and PSPP's own programs then read it back.
    const fs::path path = Write(FixtureTable());

    // Texts as they are (no apostrophes: nothing here is a formula), numbers
    // to the last bit, dates as the same date and time, empty cells missing.
    EXPECT_EQ(Values(path),
              "code,name,date,score,mean\n"
              "R01,\"=HYPERLINK(\"\"x\"\")\",03/05/2024 14:07:09,6,0.3333333333333333\n"
              "R02,+1, ,12, \n"
              "R03,-2,12/31/1999 23:59:59,0,-2.5\n"
              "R04,@a,02/29/2000 00:00:00,-3,1e-05\n"
              "R05,\tTab,01/01/2024 08:00:00,100,2.3333333333333335\n"
              "R06,\"\rCR\",06/30/2024 23:00:01,7,4\n"
              "R07,Иванова Анна,06/30/2024 23:00:01,8,0.5\n"
              "R08,\"a,b\",06/30/2024 23:00:01,9,10\n"
              "R09,\"say \"\"hi\"\"\",06/30/2024 23:00:01,10,11\n");

    const std::vector<std::string> lines = Dictionary(path);
    // The code column is three bytes wide for R01. The name column is 23: eleven Cyrillic letters
    // at two bytes each plus one space. score needs no decimals and gets F8.0, while mean gets
    // F8.3 because 1/3 and 7/3 would need more than three.
    const std::vector<std::string> expected = {
        "Table: Variables",
        "Name,Position,Label,Measurement Level,Role,Width,Alignment,Print Format,Write Format",
        // Strings as wide as their longest value in bytes ("Иванова Анна" is 23),
        // shown as wide.
        "code,1,Код респондента,Nominal,Input,3,Left,A3,A3",
        "name,2,Имя,Nominal,Input,23,Left,A23,A23",
        "date,3,Дата обследования,Scale,Input,20,Right,DATETIME20.0,DATETIME20.0",
        // As many decimals as the values need, at most three.
        "score,4,Балл,Scale,Input,8,Right,F8.0,F8.0",
        "mean,5,Среднее,Scale,Input,8,Right,F8.3,F8.3",
    };
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]);
    }
    // The SYSFILE INFO lines come after the variable table, so they are searched for anywhere in
    // the output.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Encoding,UTF-8"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cases,9"), lines.end());
}

TEST_F(SavWriter, VeryLongStrings) {
    // Past 255 bytes a string is stored in segments; the 300-byte Cyrillic text
    // has a letter split across the first two.
    const std::vector<std::string> values = {Repeated("Ж", 150), "short",
                                             std::string(255, 'x') + "y", ""};
    TTable table;
    table.Title = "Тексты";
    table.Columns = {{"comment", "Комментарий", TColumnType::Text}, {"n", "", TColumnType::Number}};
    table.RowCount = values.size();
    table.Row = [&values](std::size_t row, std::vector<TCell>& cells) {
        cells[0] = values[row];
        cells[1] = static_cast<double>(row);
    };
    const fs::path path = Write(table);

    // The long texts come back whole, and the empty text leaves nothing before ",3".
    EXPECT_EQ(Values(path), "comment,n\n" + values[0] + ",0\nshort,1\n" + values[2] + ",2\n,3\n");
    const std::vector<std::string> lines = Dictionary(path);
    ASSERT_GE(lines.size(), 4U);
    // Stored 300 bytes wide, shown 40 columns wide.
    EXPECT_EQ(lines[2], "comment,1,Комментарий,Nominal,Input,40,Left,A300,A300");
    EXPECT_EQ(lines[3], "n,2,,Scale,Input,8,Right,F8.0,F8.0");
}

TEST_F(SavWriter, EmptyTableAndEmptyTextColumn) {
    // One text column whose two cells are both empty.
    TTable table = OneColumnTable("blank", TColumnType::Text, std::string(), 2);
    const fs::path path = Write(table);
    EXPECT_EQ(Values(path), "blank\n\n\n");
    const std::vector<std::string> lines = Dictionary(path);
    ASSERT_GE(lines.size(), 3U);
    // No variable has a label, so PSPP leaves out the label column.
    EXPECT_EQ(lines[2], "blank,1,Nominal,Input,1,Left,A1,A1");

    // With no rows the file still holds the variable, so the CSV is the header line alone.
    table.RowCount = 0;
    EXPECT_EQ(Values(Write(table)), "blank\n");
}

TEST_F(SavWriter, ADateAloneIsItsMidnight) {
    EXPECT_EQ(
        Values(Write(OneColumnTable("when", TColumnType::DateTime, std::string("2011-06-22")))),
        "when\n06/22/2011 00:00:00\n");
}

// Failures of the SPSS writer; none needs a reader.
TEST(SavWriterFailure, RefusesCellsTheVariablesCannotHold) {
    // Each table holds one cell its variable cannot take. The cases are text in a number column,
    // month 13, a number where date-time text is expected, names with a space or starting with a
    // digit, and 16,384 Cyrillic letters, which are 32,768 bytes.
    const std::vector<std::pair<std::string, TTable>> cases = {
        {"text in a number column", OneColumnTable("x", TColumnType::Number, std::string("abc"))},
        {"impossible date",
         OneColumnTable("x", TColumnType::DateTime, std::string("2024-13-01 00:00:00"))},
        {"number in a date column", OneColumnTable("x", TColumnType::DateTime, 45000.0)},
        {"name with a space", OneColumnTable("a b", TColumnType::Number, 1.0)},
        {"name starting with a digit", OneColumnTable("1a", TColumnType::Number, 1.0)},
        {"text longer than a string holds",
         OneColumnTable("x", TColumnType::Text, Repeated("Ж", 16384))},
    };
    for (const auto& [what, table] : cases) {
        platform::TMemoryStream stream;
        // Each case must end in EStreamError.
        EXPECT_THROW(tables::WriteSav(table, stream), platform::EStreamError) << what;
    }
}

TEST(SavWriterFailure, RowAndStreamFailuresComeThrough) {
    TTable table = FixtureTable();
    // As with the workbook, an exception from the row callback must come out unchanged.
    table.Row = [](std::size_t row, std::vector<TCell>&) {
        if (row == 3) {
            throw std::runtime_error("row failed");
        }
    };
    platform::TMemoryStream stream;
    EXPECT_THROW(tables::WriteSav(table, stream), std::runtime_error);

    // The stream's own exception, not a message made from ReadStat's error.
    TTable large = FixtureTable();
    large.RowCount = 20000;
    // The 20,000 rows cycle through the fixture and produce more than the 100,000 bytes the stream
    // takes. The refused write must surface as the stream's EWriteError.
    large.Row = [](std::size_t row, std::vector<TCell>& cells) {
        FixtureTable().Row(row % FixtureRows().size(), cells);
    };
    TCountingStream full(100000);
    EXPECT_THROW(tables::WriteSav(large, full), platform::EWriteError);
}

} // namespace
