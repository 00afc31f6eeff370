// Records made from a table of typed-in scores (--records-from), as a user
// runs it: a scores.csv that milman-report wrote gives records that report
// the same respondents and scores again, with either separator; a bad table
// writes nothing and names the row and the column; a test date in each form
// the table may give it.
#include "analysis/ScoreNames.h"
#include "platform/TextEncoding.h"
#include "record/Identification.h"
#include "tests/tools/ToolSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using toolsupport::ParseCsv;
using toolsupport::ReadAll;
using toolsupport::RecordText;
using toolsupport::RunOnTerminal;
using toolsupport::RunTool;
using toolsupport::TerminalLines;
using toolsupport::TRun;
using toolsupport::WriteAll;
using RecordsFrom = toolsupport::TToolTest;

using TRows = std::vector<std::vector<std::string>>;

constexpr std::size_t kScores = record::kProfileSize;

// `rows` as CSV text with `separator`, each field quoted where it must be.
std::string CsvText(const TRows& rows, char separator, bool bom, const std::string& lineEnd) {
    // The byte-order mark goes once, before the header row, as it sits at the head of a saved
    // file; with `bom` false the text starts empty.
    std::string text = bom ? "\xEF\xBB\xBF" : "";
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string& field = row[i];
            // A separator goes before every field but the first, so a row of n fields holds n - 1
            // separators and none trails.
            text += i > 0 ? std::string(1, separator) : "";
            // The check looks for both ',' and ';' whatever the separator is. So "x, y" is quoted
            // in a semicolon table too, which any CSV reader accepts.
            if (field.find_first_of(",;\"\r\n") == std::string::npos) {
                text += field;
                continue;
            }
            // In the quoted form each inner quote is doubled, so -Петров, "Пётр" is written as
            // "-Петров, ""Пётр""".
            text += '"';
            for (const char c : field) {
                text += c == '"' ? "\"\"" : std::string(1, c);
            }
            text += '"';
        }
        // `lineEnd` closes every row, the last one too, so the text always ends with a line end.
        text += lineEnd;
    }
    return text;
}

// What a scores table says of one respondent: name, tested and the 32 scores.
struct TRespondent {
    std::string Name;
    std::string Tested;
    // Scores are kept as text, in ScoreColumnNames order, so any change in how a score is written
    // back shows up as a mismatch.
    std::vector<std::string> Scores;
    // The defaulted comparison lets two whole maps of respondents be checked with one EXPECT_EQ.
    bool operator==(const TRespondent&) const = default;
};

// The respondents of a scores table, by code.
std::map<std::string, TRespondent> Respondents(const TRows& table) {
    // Header text is mapped to its field position, and the lookups below go through it. That way a
    // table with its columns in another order yields the same respondents.
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < table.front().size(); ++i) {
        column[table.front()[i]] = i;
    }
    std::map<std::string, TRespondent> respondents;
    for (std::size_t r = 1; r < table.size(); ++r) {
        const std::vector<std::string>& row = table[r];
        // Each `at` throws when a column or field is absent, which fails the test rather than
        // comparing the wrong fields.
        TRespondent& respondent = respondents[row.at(column.at("code"))];
        respondent.Name = row.at(column.at("name"));
        respondent.Tested = row.at(column.at("tested"));
        // Scores are gathered in ScoreColumnNames order, not in table order.
        for (const std::string& score : analysis::ScoreColumnNames()) {
            respondent.Scores.push_back(row.at(column.at(score)));
        }
    }
    return respondents;
}

// Every file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A folder that does not exist gives an empty map.
    if (fs::exists(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // Folders are listed as well, with empty text, so adding or removing a subfolder also
            // changes the map.
            files[entry.path().lexically_relative(folder).string()] =
                entry.is_regular_file() ? ReadAll(entry.path()) : "";
        }
    }
    return files;
}

TEST_F(RecordsFrom, AScoresTableGivesRecordsThatReportTheSameWithEitherSeparator) {
    // Texts that the table quotes, or marks as no formula, and every field at
    // its extremes.
    struct TTyped {
        std::string Code, Name, Tested;
    };
    // The fields are used as they stand. Respondent 1 also gets the lowest score of each field,
    // and respondent 2 the highest.
    const TTyped typed[] = {
        {"101", "Ковылин-Ярский Т.Н.", "22.06.2011 10:01:17"},
        {"-5", "-Петров, \"Пётр\"", "01.02.2003 9:05:06"},
        {"007", "=SUM(A1;A2)", "31.12.1999 23:59"},
        {"A b", "Ёё№«»— ‘’ €", "29.02.2000 0:00:00"},
    };
    // A fixed seed gives the same random profiles on every run.
    std::mt19937 random(11);
    for (std::size_t i = 0; i < std::size(typed); ++i) {
        record::TMotivationalProfile profile = toolsupport::RandomProfile(random);
        for (std::size_t s = 0; s < kScores; ++s) {
            // Scores from index 28 on have the wider field. So rows 1 and 2 take -99/-999 and
            // 999/9999, the same bounds that the bad-table messages name.
            const bool emotional = s >= 28;
            if (i == 1) {
                profile[s] = emotional ? -999 : -99;
            } else if (i == 2) {
                profile[s] = emotional ? 9999 : 999;
            }
        }
        const std::string line1 =
            "Код: " + typed[i].Code + "  Имя: " + typed[i].Name + "  Дата ПФО: " + typed[i].Tested;
        // Each respondent is written to its own record file, whose first line carries the code,
        // name and test date.
        WriteAll(folder / "in" / ("r" + std::to_string(i) + ".Result"), RecordText(line1, profile));
    }
    // The first report is the reference. `expected` comes from its scores.csv rather than from
    // `typed`, so what is checked is the round trip, not the report's own formatting.
    ASSERT_EQ(RunTool(folder, {"-q", "-o", "first", "in"}).Status, 0);
    const TRows written = ParseCsv(ReadAll(folder / "first/scores.csv"));
    const std::map<std::string, TRespondent> expected = Respondents(written);
    ASSERT_EQ(expected.size(), std::size(typed));

    // The table as milman-report wrote it, and as a spreadsheet program set
    // to a comma decimal sign saves it: semicolons, no byte-order mark, LF.
    WriteAll(folder / "semicolon.csv", CsvText(written, ';', false, "\n"));
    // Each table is turned into records, those records are reported again, and the respondents of
    // the second report must equal those of the first.
    for (const std::string table : {"first/scores.csv", "semicolon.csv"}) {
        SCOPED_TRACE(table);
        const fs::path records = folder / (table + ".records");
        const TRun made = RunTool(folder, {"--records-from", table, "-o", records.string()});
        ASSERT_EQ(made.Status, 0) << made.Err;
        // Codes such as "-5" and "A b" become file names just as they are.
        EXPECT_TRUE(fs::exists(records / "-5.Result"));
        EXPECT_TRUE(fs::exists(records / "A b.Result"));
        const TRun again =
            RunTool(folder, {"-q", "-o", records.string() + ".reports", records.string()});
        ASSERT_EQ(again.Status, 0) << again.Err;
        const TRows rewritten = ParseCsv(ReadAll(records.string() + ".reports/scores.csv"));
        EXPECT_EQ(Respondents(rewritten), expected);
    }
}

TEST_F(RecordsFrom, TestDatesInEveryFormAndTheHeadersAsSpreadsheetsWriteThem) {
    // Columns in another order and case, one more column, and an empty row.
    std::vector<std::string> header = {" Tested", "notes", "NAME", "Code"};
    for (const std::string& score : analysis::ScoreColumnNames()) {
        header.push_back(score);
    }
    // Each pair is the date as typed and the date the record must hold. A date alone gets
    // midnight, a time without seconds gets ":00", and an hour of 9 is written as "09".
    const std::pair<std::string, std::string> dates[] = {
        {"2011-06-22 10:01:17", "2011-06-22 10:01:17"},
        {"2011-06-22", "2011-06-22 00:00:00"},
        {"22.06.2011 10:01:17", "2011-06-22 10:01:17"},
        {"22.06.2011", "2011-06-22 00:00:00"},
        {" 01.01.1900 9:05 ", "1900-01-01 09:05:00"},
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
    };
    TRows rows = {header};
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        // The notes field "x, y" forces quoting under the comma separator. The codes c0 to c5 name
        // the record files looked up below.
        std::vector<std::string> row = {dates[i].first, "x, y", "Имя", "c" + std::to_string(i)};
        // Every score of row i is i, so the check `Profile[0] == i` ties each record to its row.
        row.resize(header.size(), std::to_string(i));
        rows.push_back(row);
        // An all-empty row follows each data row. With six dates the summary must still say 6
        // records, so empty rows make none.
        rows.push_back(std::vector<std::string>(header.size()));
    }
    WriteAll(folder / "dates.csv", CsvText(rows, ',', true, "\r\n"));
    const TRun run = RunOnTerminal(folder, {"--records-from=dates.csv", "-o", "out"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(TerminalLines(run.Out), std::vector<std::string>{"milman-report: 6 records written "
                                                               "into out/"});
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        const record::TLoadedRecord loaded = record::LoadRecordFile(
            (folder / "out" / ("c" + std::to_string(i) + ".Result")).string());
        const record::TIdentification id =
            record::ParseIdentification(platform::Cp1251ToUtf8(loaded.Lines[1]));
        EXPECT_EQ(id.Tested, dates[i].second) << dates[i].first;
        EXPECT_EQ(id.Name, "Имя");
        EXPECT_EQ(loaded.Profile[0], static_cast<std::int32_t>(i));
    }
}

// A table of three good rows (rows 2 to 4), which each case spoils.
TRows GoodTable() {
    // After code, name and tested come the score columns, so field 3 is gl_ideal_P, field 10
    // gl_real_P, field 11 gl_real_K and field 34 Fs.
    std::vector<std::string> header = {"code", "name", "tested"};
    for (const std::string& score : analysis::ScoreColumnNames()) {
        header.push_back(score);
    }
    TRows rows = {header};
    // This gives codes 101 to 103 and dates 2024-03-01 to 2024-03-03. Every score is 7, which fits
    // both field ranges.
    for (int i = 1; i <= 3; ++i) {
        std::vector<std::string> row = {"10" + std::to_string(i), "Имя " + std::to_string(i),
                                        "2024-03-0" + std::to_string(i)};
        row.resize(header.size(), "7");
        rows.push_back(row);
    }
    return rows;
}

TEST_F(RecordsFrom, ABadTableWritesNothingAndNamesTheRowAndColumn) {
    struct TCase {
        std::function<void(TRows&)> Spoil;
        std::string Message;
    };
    // `set` returns a spoiler that writes `text` into `rows[row][column]`. Index 0 is the header,
    // so index r is reported as row r + 1: set(2, 10, "abc") names row 3.
    const auto set = [](std::size_t row, std::size_t column, const std::string& text) {
        return [=](TRows& rows) { rows[row][column] = text; };
    };
    // Each message is found as a substring of stderr, so some of them are only the start of a
    // longer line. In the exact-duplicate case the trailing "\n" shows that no note about blanks
    // follows.
    const TCase cases[] = {
        {set(2, 10, "abc"), "row 3, column gl_real_P: 'abc' is not a whole number"},
        {set(2, 11, "6.5"), "row 3, column gl_real_K: '6.5' is not a whole number"},
        {set(1, 3, ""), "row 2, column gl_ideal_P: empty"},
        {set(3, 3, "1000"), "row 4, column gl_ideal_P: 1000 does not fit its field (-99 to 999)"},
        {set(3, 34, "-1000"), "row 4, column Fs: -1000 does not fit its field (-999 to 9999)"},
        {set(1, 2, "31.02.2011"), "row 2, column tested: '31.02.2011' is not a date"},
        {set(1, 2, "22/06/2011"), "row 2, column tested: '22/06/2011' is not a date in the form"},
        {set(1, 2, "1899-12-31"), "row 2, column tested: '1899-12-31' is before the year 1900"},
        {set(2, 2, ""), "row 3, column tested: empty: a record needs its test date"},
        {set(1, 1, "Ĉu"), "row 2, column name: the character 'Ĉ' has no Windows-1251 form"},
        {set(1, 1, "a\nb"), "row 2, column name: holds a line break (U+000A)"},
        {set(2, 0, "a/b"),
         "row 3, column code: record file \"a/b.Result\": the code holds a slash"},
        {set(2, 0, ""), "row 3, column code: record file \".Result\": the code is empty"},
        {set(3, 0, "101 "),
         "row 4, column code: the code '101 ' is the code of row 2 too ('101': codes "
         "match without the blanks around them)"},
        {set(3, 0, "101"), "row 4, column code: the code '101' is the code of row 2 too\n"},
        {[](TRows& rows) { rows[2].push_back("extra"); },
         "row 3: 36 fields, but the header has 35"},
        {[](TRows& rows) {
             // Erasing field 2 from every row, header included, drops the tested column whole. No
             // row's count then differs from the header's, and only the missing column is
             // reported.
             for (auto& row : rows) {
                 row.erase(row.begin() + 2);
             }
         },
         "missing column tested"},
        {[](TRows& rows) { rows[0][5] = "CODE"; }, "column code stands twice (fields 1 and 6)"},
        {[](TRows& rows) { rows.resize(1); }, "the table has no rows below its header"},
    };
    // Each case starts from a fresh GoodTable, so exactly one spoil is tested at a time.
    for (const TCase& c : cases) {
        TRows rows = GoodTable();
        c.Spoil(rows);
        WriteAll(folder / "bad.csv", CsvText(rows, ',', true, "\r\n"));
        const TRun run = RunTool(folder, {"--records-from", "bad.csv", "-o", "out"});
        // Header + 32 scores gives 35 fields, the count named in the extra-field case. "CODE" at
        // index 5 clashes with "code" at index 0, and the fields are reported counting from 1.
        EXPECT_EQ(run.Status, 1) << c.Message;
        EXPECT_NE(run.Err.find("milman-report: bad.csv: " + c.Message), std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find("milman-report: bad.csv: no record written\n"), std::string::npos);
        // Row 4 errors follow two good rows, yet no out folder may appear. So the whole table is
        // checked before any file is made.
        EXPECT_FALSE(fs::exists(folder / "out")) << c.Message;
    }
    // Text that is no CSV or no UTF-8: the row and field are named.
    const std::pair<std::string, std::string> texts[] = {
        {"code,name\r\n\"1,x\r\n", "row 2, field 1: a quoted field is not closed"},
        {"code,name\r\n\"1\"x,y\r\n", "row 2, field 1: text after the closing quote"},
        {"code,name\r\n1,\xC8\xE2\xE0\xED\r\n", "row 2, field 2: the byte 0xC8 is not UTF-8 text"},
    };
    // These texts are written raw, not through CsvText, so broken quoting and bytes that are not
    // UTF-8 reach the tool unchanged.
    for (const auto& [text, message] : texts) {
        WriteAll(folder / "bad.csv", text);
        const TRun run = RunTool(folder, {"--records-from", "bad.csv", "-o", "out"});
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("milman-report: bad.csv: " + message), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(folder / "out"));
    }
}

TEST_F(RecordsFrom, ARecordOfTheCodeInTheFolderAlreadyIsNeverReplaced) {
    WriteAll(folder / "table.csv", CsvText(GoodTable(), ';', true, "\r\n"));
    // The existing "102.result" differs from the name "102.Result" only in case, and the tool
    // still refuses to write over it.
    WriteAll(folder / "out/102.result", "the testing program's own record");
    WriteAll(folder / "out/notes.txt", "kept");
    // The snapshot holds every file's bytes, so the failed run must leave notes.txt and the
    // existing record exactly as they were.
    const std::map<std::string, std::string> before = FolderFiles(folder / "out");
    const TRun run = RunTool(folder, {"--records-from", "table.csv", "-o", "out"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "milman-report: table.csv: row 3, column code: out/102.result is there "
                       "already (a run never replaces a record)\n"
                       "milman-report: table.csv: no record written\n");
    EXPECT_EQ(FolderFiles(folder / "out"), before);

    fs::remove(folder / "out/102.result");
    ASSERT_EQ(RunTool(folder, {"--records-from", "table.csv", "-o", "out"}).Status, 0);
    // Once the clash is gone the run succeeds, giving the three new records plus notes.txt, four
    // files in all.
    EXPECT_EQ(FolderFiles(folder / "out").size(), 4u);
}

TEST_F(RecordsFrom, UsageErrorsExitWithTwoAndAMissingTableWithOne) {
    // Each word list is a usage error: no -o, an input folder as well, --pdf, or --retest
    // alongside --records-from.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--records-from=t.csv"},
          {"--records-from", "t.csv", "-o", "out", "in"},
          {"--records-from=t.csv", "-o", "out", "--pdf"},
          {"--retest", "--records-from=t.csv", "-o", "out"}}) {
        const TRun run = RunTool(folder, words);
        EXPECT_EQ(run.Status, 2) << ::testing::PrintToString(words);
        EXPECT_NE(run.Err.find("Try 'milman-report --help'"), std::string::npos) << run.Err;
    }
    // A table that cannot be opened is not a usage error: it exits with 1, and no out folder is
    // made.
    const TRun missing = RunTool(folder, {"--records-from", "none.csv", "-o", "out"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "milman-report: Cannot open file none.csv: No such file or directory\n");
    EXPECT_FALSE(fs::exists(folder / "out"));
}

} // namespace
