// The runs that compare, as a user runs them: two groups (--compare) and two
// sessions of the same respondents paired by code (--retest). Their tables
// hold the figures of the statistics for the same records, name the groups as
// asked, leave undefined figures empty, keep names that look like formulas as
// text and, with --codes-only, hold no name or path; the tables of the study
// pages stay readable.
#include "analysis/Groups.h"
#include "analysis/ScoreNames.h"
#include "platform/TextEncoding.h"
#include "tables/Csv.h"
#include "tests/tools/ToolSupport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using platform::Cp1251ToUtf8;
using toolsupport::ParseCsv;
using toolsupport::PdfText;
using toolsupport::ProgramExists;
using toolsupport::RandomProfile;
using toolsupport::ReadAll;
using toolsupport::RecordText;
using toolsupport::RunShell;
using toolsupport::RunTool;
using toolsupport::ShellQuote;
using toolsupport::TRun;
using toolsupport::TShellRun;
using toolsupport::WriteAll;

using TRows = std::vector<std::vector<std::string>>;
using TProfile = record::TMotivationalProfile;
using TFigures = std::vector<std::optional<double>>;

// Each score table checked below has one header row and then one row per score, so this count
// fixes the length of the compare, retest and summary tables as well as the number of score
// columns in scores.csv.
constexpr std::size_t kScores = record::kProfileSize;

// Line 1 of a record with this code and name.
std::string Line1(const std::string& code, const std::string& name) {
    // The fields are two spaces apart and the test date is the same for every record written
    // through this helper, so two such records differ only in code, name and profile.
    return "Код: " + code + "  Имя: " + name + "  Дата ПФО: 14.03.2024 10:15:00";
}

// One record as the tests write it and then check the tables against. Code is kept exactly as
// written, blanks included, because the retest tests rely on codes that differ only by surrounding
// white space.
struct TRecord {
    std::string Path; // under the test's folder
    std::string Code;
    std::string Name;
    // Value-initialised, so every score is zero until a test sets it.
    TProfile Profile{};
};

// Each record goes to folder/Path, so a Path may carry its session or group folder (for example
// "may/p1.Result") and one call can fill several folders.
void WriteRecords(const fs::path& folder, const std::vector<TRecord>& records) {
    for (const TRecord& r : records) {
        WriteAll(folder / r.Path, RecordText(Line1(r.Code, r.Name), r.Profile));
    }
}

// The records as the statistics see them: code and scores.
std::vector<analysis::TRespondent> Respondents(const std::vector<TRecord>& records) {
    // The expected figures are computed from these by the analysis functions, so only the code and
    // the profile are copied; every other field keeps its default. Index i of the result is record
    // i, which keeps the input order the tables are compared in.
    std::vector<analysis::TRespondent> respondents(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        respondents[i].Id.Code = records[i].Code;
        respondents[i].Profile = records[i].Profile;
    }
    return respondents;
}

// A table cell read as a number: the whole cell, whatever the locale.
std::optional<double> Number(const std::string& cell) {
    // std::from_chars ignores the locale and accepts no leading blank or '+'. It does accept "nan"
    // and "inf", which is why a later test checks the parsed value for finiteness as well as the
    // text.
    double value = 0;
    const char* end = cell.data() + cell.size();
    const auto [ptr, error] = std::from_chars(cell.data(), end, value);
    // The whole cell must be consumed: "2.5" gives 2.5, but "1,5" stops at the comma, so ptr !=
    // end and the result is nullopt. An empty cell is also nullopt, which is how ExpectScoreTable
    // tells an empty figure from a number.
    if (cell.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The position of a named column in a header row. When the name is absent, the expectation fails
// without stopping the test and the returned index equals header.size().
std::size_t Column(const std::vector<std::string>& header, const std::string& name) {
    const auto it = std::find(header.begin(), header.end(), name);
    EXPECT_NE(it, header.end()) << name << " in " << ::testing::PrintToString(header);
    return static_cast<std::size_t>(it - header.begin());
}

// A table of one row per score: `header` exactly, the scores in order, and
// each figure the very double `figures` gives (an empty cell where it is
// undefined).
void ExpectScoreTable(const TRows& rows, const std::vector<std::string>& header,
                      const std::function<TFigures(std::size_t)>& figures) {
    // A fatal assertion inside a void helper returns from this helper only, and the calling test
    // goes on. The row count is checked first because the loop below indexes rows up to kScores.
    ASSERT_EQ(rows.size(), kScores + 1);
    EXPECT_EQ(rows[0], header);
    for (std::size_t i = 0; i < kScores; ++i) {
        const std::vector<std::string>& row = rows[i + 1];
        // Row i must carry the i-th name of ScoreColumnNames, so the tool's row order has to
        // follow that list exactly.
        const std::string& score = analysis::ScoreColumnNames()[i];
        ASSERT_EQ(row.size(), header.size()) << score;
        EXPECT_EQ(row[0], score);
        const TFigures expected = figures(i);
        // The callback must give one figure for each column after "score". A mismatch means the
        // test's own header and figure list disagree, not the tool.
        ASSERT_EQ(expected.size() + 1, header.size());
        for (std::size_t j = 0; j < expected.size(); ++j) {
            const std::string& cell = row[j + 1];
            // An expected nullopt demands a truly empty cell. Otherwise the parsed cell must equal
            // the double exactly; text that does not parse yields nullopt, which never equals an
            // engaged value, so any non-number fails here.
            if (!expected[j]) {
                EXPECT_EQ(cell, "") << score << " " << header[j + 1];
            } else {
                EXPECT_EQ(Number(cell), expected[j])
                    << score << " " << header[j + 1] << " '" << cell << "'";
            }
        }
    }
}

// The columns of compare.csv before the two label columns the tool appends. Their order after
// "score" must match the TFigures built in ExpectCompareTable one for one.
const std::vector<std::string> kCompareHeader = {
    "score", "n_a",         "mean_a",       "sd_a",    "n_b",      "mean_b",  "sd_b",
    "diff",  "diff_ci_low", "diff_ci_high", "welch_t", "welch_df", "welch_p", "welch_p_holm",
    "mw_u",  "mw_p",        "mw_p_holm",    "cohen_d", "hedges_g"};

// The last two columns of a compare or retest table: which group or session
// is which, on every row; then the table without them.
TRows WithoutLabels(TRows rows, const std::vector<std::string>& header,
                    const std::vector<std::string>& labels) {
    // The rows are taken by value, so the caller's table stays whole. Row 0 must end with the two
    // label column names and every other row with the two labels. A row of fewer than two cells is
    // reported and kept as it is.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() < 2) {
            ADD_FAILURE() << "row " << r << " has no labels";
            continue;
        }
        EXPECT_EQ(std::vector<std::string>(rows[r].end() - 2, rows[r].end()),
                  r == 0 ? header : labels)
            << "row " << r;
        // Dropping the last two cells leaves the figures only. This lets two tables that differ
        // just in their labels be compared for equality directly.
        rows[r].resize(rows[r].size() - 2);
    }
    return rows;
}

void ExpectCompareTable(const TRows& labelled, const analysis::TGroupComparisons& c,
                        const std::vector<std::string>& labels) {
    // In compare.csv the label columns are named group_a and group_b.
    const TRows rows = WithoutLabels(labelled, {"group_a", "group_b"}, labels);
    ExpectScoreTable(rows, kCompareHeader, [&c](std::size_t i) {
        // The figures follow kCompareHeader. The record counts are converted to double so they
        // compare with the parsed cells. The Holm-adjusted p-values come from the comparison-wide
        // arrays indexed by score, not from the per-score result.
        const analysis::TGroupComparison& s = c.Scores[i];
        return TFigures{static_cast<double>(s.NA),
                        s.MeanA,
                        s.SdA,
                        static_cast<double>(s.NB),
                        s.MeanB,
                        s.SdB,
                        s.Diff,
                        s.DiffCiLow,
                        s.DiffCiHigh,
                        s.WelchT,
                        s.WelchDf,
                        s.WelchP,
                        c.WelchPHolm[i],
                        s.MwU,
                        s.MwP,
                        c.MwPHolm[i],
                        s.CohenD,
                        s.HedgesG};
    });
}

// std::getline drops each '\n' but keeps a '\r'. A last line without a line end is still returned,
// and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every regular file below `folder`, by relative path.
std::set<std::string> FilesBelow(const fs::path& folder) {
    // A folder that does not exist gives an empty set, so a test can assert that a failed run
    // created nothing without checking for the folder first.
    std::set<std::string> files;
    if (!fs::exists(folder)) {
        return files;
    }
    // Only regular files are listed, not directories. Each path is relative to the folder, for
    // example "history/K7731.pdf", so sets from different output folders can be compared.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.insert(entry.path().lexically_relative(folder).string());
        }
    }
    return files;
}

// A python3 that has openpyxl, to read workbooks back.
std::optional<std::string> OpenpyxlPython() {
    // The python3 found on PATH is tried first, then /usr/bin/python3, and the first that can
    // import openpyxl is used. nullopt lets the tests skip reading workbooks back instead of
    // failing.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (RunShell(std::string(python) + " -c 'import openpyxl' >/dev/null 2>&1").Status == 0) {
            return std::string(python);
        }
    }
    return std::nullopt;
}

// What read_xlsx.py prints of a workbook, one fact a line: "sheet<TAB>name",
// and per cell that is not empty
// "cell<TAB>A1<TAB>type<TAB>weight<TAB>format<TAB>repr(value)".
std::vector<std::string> XlsxFacts(const std::string& python, const fs::path& workbook,
                                   const std::string& kind) {
    // The script path comes from the build as READ_XLSX_SCRIPT. Only lines that start with kind
    // and a tab are kept; rfind(..., 0) == 0 is a starts-with test, so "cell" keeps the cell facts
    // and "sheet" keeps the sheet names in workbook order.
    const TShellRun run =
        RunShell(python + " " + ShellQuote(READ_XLSX_SCRIPT) + " " + ShellQuote(workbook.string()));
    EXPECT_EQ(run.Status, 0) << workbook;
    std::vector<std::string> facts;
    for (const std::string& line : Lines(run.Out)) {
        if (line.rfind(kind + "\t", 0) == 0) {
            facts.push_back(line);
        }
    }
    return facts;
}

// The cases of an SPSS file as pspp-convert writes them to CSV, as rows.
TRows SavRows(const fs::path& sav) {
    // For "scores.sav" the CSV is written beside it as "scores.sav.csv". It is removed right after
    // reading, so a later listing of the output folder shows only what the tool wrote.
    const fs::path csv = fs::path(sav).replace_extension(".sav.csv");
    const TShellRun run = RunShell("pspp-convert " + ShellQuote(sav.string()) + " " +
                                   ShellQuote(csv.string()) + " 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Out;
    std::string text = ReadAll(csv);
    fs::remove(csv);
    // Into the form the tables' reader takes: a byte-order mark, CR LF.
    std::string normalised(tables::kUtf8Bom);
    // Each '\n' becomes "\r\n" after a UTF-8 byte-order mark, so the same ParseCsv that reads the
    // tool's tables can read pspp-convert's output.
    for (char c : text) {
        normalised += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return ParseCsv(normalised);
}

// Every cell is followed by a tab and every row by a newline. The result serves as a readable
// failure message and as one text in which names and paths can be searched.
std::string Joined(const TRows& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (const std::string& cell : row) {
            text += cell + "\t";
        }
        text += "\n";
    }
    return text;
}

// The text of a page in reading order, its white space collapsed to single
// spaces: a sentence wrapped over lines reads as one.
std::string PageText(const fs::path& pdf) {
    // pdftotext's errors are discarded. Spaces, newlines and form feeds count as blanks, and any
    // run of them becomes one space, so "a\n\n b" reads "a b". Leading blanks are dropped, and a
    // single trailing space may remain.
    const TShellRun run = RunShell("pdftotext " + ShellQuote(pdf.string()) + " - 2>/dev/null");
    std::string text;
    for (const char c : run.Out) {
        const bool blank = c == ' ' || c == '\n' || c == '\f';
        if (!blank) {
            text += c;
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    return text;
}

// The lines of `text` that hold `part`, each with its line end.
std::string LinesNaming(const std::string& text, const std::string& part) {
    // Each matching line is returned with its '\n', so the result can be compared with full
    // expected messages. When no line matches, the result is the empty string, which several tests
    // expect for a record that is kept.
    std::string lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.find(part) != std::string::npos) {
            lines += line + "\n";
        }
    }
    return lines;
}

// The words of a run with more words (options) put before them.
std::vector<std::string> With(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
    // With({"--compare", "a", "b"}, {"-o", "out"}) gives {"-o", "out", "--compare", "a", "b"}.
    // Nesting With(With(args, labels), options) therefore puts the options first, then the labels,
    // then the mode and inputs.
    words.insert(words.begin(), more.begin(), more.end());
    return words;
}

// Runs and table reads are relative to the per-test folder that TToolTest provides, so a test
// names its inputs and outputs as relative paths such as "out/scores.csv".
class Study : public toolsupport::TToolTest {
protected:
    TRun Run(const std::vector<std::string>& arguments) { return RunTool(folder, arguments); }
    TRows Csv(const std::string& relative) { return ParseCsv(ReadAll(folder / relative)); }
};

// Seven records in one folder and five one level deeper in another, with distinct codes (A0... and
// B0...). Group sizes of 7 and 5 appear again in the summary counts below.
TEST_F(Study, CompareTableHoldsTheStatisticsOfBothGroupsUnderTheirLabels) {
    std::mt19937 random(41);
    std::vector<TRecord> a;
    std::vector<TRecord> b;
    a.reserve(7);
    b.reserve(5);
    for (int i = 0; i < 7; ++i) {
        a.push_back({"teachers/r" + std::to_string(i) + ".Result", "A" + std::to_string(i),
                     "Учитель " + std::to_string(i), RandomProfile(random)});
    }
    for (int i = 0; i < 5; ++i) {
        b.push_back({"managers/sub/r" + std::to_string(i) + ".Result", "B" + std::to_string(i),
                     "Менеджер " + std::to_string(i), RandomProfile(random)});
    }
    WriteRecords(folder, a);
    WriteRecords(folder, b);

    // The first group is given with a trailing slash, yet its expected label is "teachers": the
    // slash does not reach the label.
    const TRun run = Run({"--compare", "-o", "out", "teachers/", "managers"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // The expected figures are computed by CompareAllScores from the same profiles the records
    // were written with.
    ExpectCompareTable(Csv("out/compare.csv"),
                       analysis::CompareAllScores(Respondents(a), Respondents(b)),
                       {"teachers", "managers"});

    // The second label begins with '=', and in the table it is expected as "'=Менеджеры", the same
    // text with an apostrophe in front.
    const TRun labelled =
        Run({"--compare", "--labels=Учителя,=Менеджеры", "-o", "out2", "teachers", "managers"});
    ASSERT_EQ(labelled.Status, 0) << labelled.Err;
    // The labels name the groups, and change no figure; a label that looks
    // like a formula stays text.
    EXPECT_EQ(
        WithoutLabels(Csv("out2/compare.csv"), {"group_a", "group_b"}, {"Учителя", "'=Менеджеры"}),
        WithoutLabels(Csv("out/compare.csv"), {"group_a", "group_b"}, {"teachers", "managers"}));

    // Each group's records under its label, in input order, with their scores.
    struct TLabels {
        // An output folder and the labels its group column must show for group A and group B.
        const char* Out;
        std::string A, B;
    };
    for (const TLabels& labels :
         {TLabels{"out", "teachers", "managers"}, TLabels{"out2", "Учителя", "'=Менеджеры"}}) {
        // scores.csv holds a header and then one row per record: group A's records first, then
        // group B's, each group in the order the records were written.
        const TRows scores = Csv(std::string(labels.Out) + "/scores.csv");
        ASSERT_EQ(scores.size(), a.size() + b.size() + 1) << labels.Out;
        EXPECT_EQ(scores[0][0], "group");
        const std::size_t code = Column(scores[0], "code");
        // The scores fill the row from the first score column to its end, so every row is exactly
        // first + kScores cells long.
        const std::size_t first = Column(scores[0], analysis::ScoreColumnNames()[0]);
        for (std::size_t r = 0; r < a.size() + b.size(); ++r) {
            const bool inA = r < a.size();
            const TRecord& record = inA ? a[r] : b[r - a.size()];
            const std::vector<std::string>& row = scores[r + 1];
            ASSERT_EQ(row.size(), first + kScores);
            EXPECT_EQ(row[0], inA ? labels.A : labels.B) << labels.Out << " row " << r;
            EXPECT_EQ(row[code], record.Code) << labels.Out;
            for (std::size_t i = 0; i < kScores; ++i) {
                // Scores are integers, and std::to_string gives their plain decimal text, which is
                // what the table must hold.
                EXPECT_EQ(row[first + i], std::to_string(record.Profile[i])) << record.Code;
            }
        }
        const TRows summary = Csv(std::string(labels.Out) + "/summary.csv");
        // The summary holds kScores rows for group A followed by kScores rows for group B. Its
        // third column holds the group's record count, 7 or 5.
        ASSERT_EQ(summary.size(), 2 * kScores + 1);
        EXPECT_EQ(summary[0][0], "group");
        for (std::size_t r = 0; r < 2 * kScores; ++r) {
            EXPECT_EQ(summary[r + 1][0], r < kScores ? labels.A : labels.B) << r;
            EXPECT_EQ(summary[r + 1][2], r < kScores ? "7" : "5") << r;
        }
    }
}

// Group A has four records whose scores follow (i + 3k) % 14. For score 0 that gives 0, 3, 6 and
// 9; for score 13 it gives 13, 2, 5 and 8. Group B has a single record, so its SD and Welch's test
// cannot be computed.
TEST_F(Study, UndefinedFiguresAreEmptyCellsAndTheirReasonIsToldOnce) {
    std::vector<TRecord> a;
    for (int k = 0; k < 4; ++k) {
        // The code is k as text and every name is "N".
        TRecord r{"a/r" + std::to_string(k) + ".Result", std::to_string(k), "N", {}};
        for (std::size_t i = 0; i < kScores; ++i) {
            r.Profile[i] = static_cast<int>((i + 3 * static_cast<std::size_t>(k)) % 14);
        }
        a.push_back(r);
    }
    std::mt19937 random(8);
    const std::vector<TRecord> b = {{"b/only.Result", "9", "N", RandomProfile(random)}};
    WriteRecords(folder, a);
    WriteRecords(folder, b);

    const TRun run = Run({"--compare", "-o", "out", "a", "b"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const TRows compare = Csv("out/compare.csv");
    ExpectCompareTable(compare, analysis::CompareAllScores(Respondents(a), Respondents(b)),
                       {"a", "b"});
    ASSERT_EQ(compare.size(), kScores + 1);
    // These are the figures that need at least two records in group B; each must be empty in every
    // score row.
    for (const char* column : {"sd_b", "welch_t", "welch_df", "welch_p", "welch_p_holm"}) {
        const std::size_t j = Column(compare[0], column);
        for (std::size_t r = 1; r < compare.size(); ++r) {
            EXPECT_EQ(compare[r][j], "") << column << " " << compare[r][0];
        }
    }
    // No table spells an undefined figure as a number of its own.
    for (const char* table : {"out/compare.csv", "out/summary.csv", "out/scores.csv"}) {
        for (const auto& row : Csv(table)) {
            for (const std::string& cell : row) {
                const std::optional<double> value = Number(cell);
                // A cell reading "inf" or "nan" parses through from_chars, so finiteness is
                // checked on the value, and the text check also catches spellings that do not
                // parse.
                EXPECT_TRUE(!value || std::isfinite(*value)) << table << ": " << cell;
                EXPECT_FALSE(Contains(cell, "nan") || Contains(cell, "inf"))
                    << table << ": " << cell;
            }
        }
    }

    // One line: every score, each once, and the reason.
    const std::vector<std::string> lines = Lines(run.Err);
    // The reason is given once for the whole table, not once per score.
    ASSERT_EQ(lines.size(), 1u) << run.Err;
    const std::string prefix = "milman-report: compare table: figures left empty for ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    std::string names;
    for (const std::string& name : analysis::ScoreColumnNames()) {
        // The names are joined with ", " in ScoreColumnNames order. Two names x and y would read
        // "x, y: group B has fewer than 2 records".
        names += (names.empty() ? "" : ", ") + name;
    }
    EXPECT_EQ(lines[0].substr(prefix.size()), names + ": group B has fewer than 2 records");
}

// Session 1 holds codes 101 to 106 with partners, 107 alone and 109 twice. Session 2 holds one
// record with no code, 108 alone, 109 once and codes 106 down to 101.
TEST_F(Study, RetestPairsByCodeAndTellsTheUnpairedAndTheDuplicated) {
    std::mt19937 random(17);
    std::vector<TRecord> first;
    std::vector<TRecord> second;
    for (int i = 1; i <= 6; ++i) {
        first.push_back({"may/p" + std::to_string(i) + ".Result", std::to_string(100 + i),
                         "Имя " + std::to_string(i), RandomProfile(random)});
    }
    first.push_back({"may/solo.Result", "107", "Один", RandomProfile(random)});
    first.push_back({"may/twin1.Result", "109", "Близнец", RandomProfile(random)});
    first.push_back({"may/twin2.Result", "109", "Близнец", RandomProfile(random)});
    // Session 2 in another file order than session 1: pairs go by code.
    second.push_back({"june/anon.Result", "", "", RandomProfile(random)});
    second.push_back({"june/late.Result", "108", "Поздний", RandomProfile(random)});
    second.push_back({"june/twin.Result", "109", "Близнец", RandomProfile(random)});
    for (int i = 1; i <= 6; ++i) {
        second.push_back({"june/x" + std::to_string(i) + ".Result", std::to_string(107 - i),
                          "Имя " + std::to_string(7 - i), RandomProfile(random)});
    }
    WriteRecords(folder, first);
    WriteRecords(folder, second);
    // The record is rewritten with a first line that has no code at all, keeping its profile; its
    // TRecord still has an empty code, as Respondents needs.
    WriteAll(folder / "june/anon.Result", RecordText("no identification", second[0].Profile));

    const TRun run = Run({"--retest", "--pdf", "-o", "out", "may", "june"});
    // Records that were left out make the exit status 1, even though the tables are written.
    EXPECT_EQ(run.Status, 1);
    const std::vector<std::string> lines = Lines(run.Err);
    // The duplicated code in session 1 is reported on exactly one line, which names both of its
    // files.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return Contains(line, "code 109") &&
                                       Contains(line, "may/twin1.Result") &&
                                       Contains(line, "may/twin2.Result");
                            }),
              1)
        << run.Err;
    // june/twin.Result is unpaired because its code repeats in the other session, so it is not
    // itself reported as a duplicate.
    for (const std::string& line : lines) {
        EXPECT_FALSE(Contains(line, "june/twin.Result")) << "not a duplicate: " << line;
    }

    // Every record without a pair, with the reason, naming the records that
    // share its code.
    const TRows unpaired = Csv("out/retest_unpaired.csv");
    // A duplicate within its own session names the other file that has the code. A record whose
    // code repeats in the other session lists every file that has it there. A record with no code
    // has an empty code cell.
    EXPECT_EQ(unpaired,
              (TRows{{"session", "file", "code", "reason"},
                     {"1", "may/solo.Result", "107", "no partner"},
                     {"1", "may/twin1.Result", "109",
                      "code twice in this session, also in may/twin2.Result"},
                     {"1", "may/twin2.Result", "109",
                      "code twice in this session, also in may/twin1.Result"},
                     {"2", "june/anon.Result", "", "no code"},
                     {"2", "june/late.Result", "108", "no partner"},
                     {"2", "june/twin.Result", "109",
                      "code twice in the other session: may/twin1.Result, may/twin2.Result"}}));
    // The page says how many records were left out, and why.
    if (ProgramExists("pdftotext")) {
        // The counts add up to 6: no partner for 107 and 108, two files repeating 109 in session
        // 1, june/twin.Result, and the record with no code.
        EXPECT_TRUE(Contains(PageText(folder / "out/retest.pdf"),
                             "Без пары: 6 (кода нет в другой сессии — 2, код повторяется в своей "
                             "сессии — 2, код повторяется в другой сессии — 1, без кода — 1)."))
            << PageText(folder / "out/retest.pdf");
    }

    // Pair k: may/p(k+1) and june/x(6-k).
    const auto partner = [&second](std::size_t k) -> const TRecord& { return second[8 - k]; };
    const TRows changes = Csv("out/changes.csv");
    // Seven rows: the header and the six pairs, in session 1's order.
    ASSERT_EQ(changes.size(), 7u);
    std::vector<std::string> header = {"code", "name", "file_1", "file_2", "tested_1", "tested_2"};
    const auto& names = analysis::ScoreColumnNames();
    header.insert(header.end(), names.begin(), names.end());
    EXPECT_EQ(changes[0], header);
    const TRows scores = Csv("out/scores.csv");
    ASSERT_EQ(scores.size(), 7u);
    // In a retest scores.csv the two sessions of each score sit side by side as name_1 then
    // name_2. That is why score i is found at firstScore + 2i and firstScore + 2i + 1.
    const std::size_t firstScore = Column(scores[0], names[0] + "_1");
    EXPECT_EQ(scores[0][firstScore + 1], names[0] + "_2");
    for (std::size_t k = 0; k < 6; ++k) {
        const TRecord& one = first[k];
        const TRecord& two = partner(k);
        ASSERT_EQ(one.Code, two.Code);
        const std::vector<std::string>& row = changes[k + 1];
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[0], one.Code);
        EXPECT_EQ(row[2], one.Path);
        EXPECT_EQ(row[3], two.Path);
        const std::vector<std::string>& both = scores[k + 1];
        ASSERT_EQ(both.size(), firstScore + 2 * kScores);
        EXPECT_EQ(both[0], one.Code);
        for (std::size_t i = 0; i < kScores; ++i) {
            // The changes table holds session 2 minus session 1, as an integer.
            EXPECT_EQ(row[6 + i], std::to_string(two.Profile[i] - one.Profile[i]))
                << one.Code << " " << names[i];
            EXPECT_EQ(both[firstScore + 2 * i], std::to_string(one.Profile[i])) << one.Code;
            EXPECT_EQ(both[firstScore + 2 * i + 1], std::to_string(two.Profile[i])) << one.Code;
        }
    }

    const auto respondents1 = Respondents(first);
    const auto respondents2 = Respondents(second);
    // The pairing is computed independently here, and the count of six is asserted before the
    // expected figures are built from it.
    const analysis::TPairing pairing = analysis::PairByCode(respondents1, respondents2);
    ASSERT_EQ(pairing.Pairs.size(), 6u);
    const analysis::TPairedComparisons c =
        analysis::CompareAllPairs(respondents1, respondents2, pairing);
    // In retest.csv the label columns are named session_1 and session_2 and hold the folder names.
    ExpectScoreTable(
        WithoutLabels(Csv("out/retest.csv"), {"session_1", "session_2"}, {"may", "june"}),
        {"score", "n_pairs", "mean_1", "mean_2", "mean_diff", "sd_diff", "diff_ci_low",
         "diff_ci_high", "t", "df", "p", "p_holm", "wilcoxon_v", "wilcoxon_p", "wilcoxon_p_holm",
         "d_z"},
        [&c](std::size_t i) {
            const analysis::TPairedComparison& s = c.Scores[i];
            // Every one of the six pairs counts for every score.
            EXPECT_EQ(s.NPairs, 6u);
            return TFigures{static_cast<double>(s.NPairs),
                            s.Mean1,
                            s.Mean2,
                            s.MeanDiff,
                            s.SdDiff,
                            s.DiffCiLow,
                            s.DiffCiHigh,
                            s.T,
                            s.Df,
                            s.P,
                            c.PHolm[i],
                            s.WilcoxonV,
                            s.WilcoxonP,
                            c.WilcoxonPHolm[i],
                            s.Dz};
        });
}

// Codes are matched without the blanks around them, which no table shows;
// case and leading zeros still tell codes apart, for a code is an identifier.
TEST_F(Study, RetestPairsCodesWithoutTheirSurroundingBlanks) {
    // Blanks around a code are ignored: "107 ", " 108" and "\t109" pair with "107", "108  " and
    // "109". "a7" and "A7" differ by case, and "07" and "7" by a leading zero, so they stay
    // unpaired. "110" and "110 " become the same code within session 1.
    std::mt19937 random(53);
    std::vector<TRecord> first = {
        {"s1/a.Result", "107 ", "A", {}},  {"s1/b.Result", " 108", "B", {}},
        {"s1/c.Result", "\t109", "C", {}}, {"s1/d.Result", "a7", "D", {}},
        {"s1/e.Result", "07", "E", {}},    {"s1/f.Result", "110", "F", {}},
        {"s1/g.Result", "110 ", "G", {}}};
    std::vector<TRecord> second = {
        {"s2/a.Result", "107", "A", {}}, {"s2/b.Result", "108  ", "B", {}},
        {"s2/c.Result", "109", "C", {}}, {"s2/d.Result", "A7", "D", {}},
        {"s2/e.Result", "7", "E", {}},   {"s2/f.Result", "110", "F", {}}};
    for (std::vector<TRecord>* session : {&first, &second}) {
        for (TRecord& r : *session) {
            r.Profile = RandomProfile(random);
        }
        WriteRecords(folder, *session);
    }

    const TRun run = Run({"--retest", "-o", "out", "s1", "s2"});
    // A code repeated within a session makes the exit status 1.
    EXPECT_EQ(run.Status, 1) << "s1/f and s1/g share a code";
    // The message shows the code with its blanks removed, "110", although one of the two files
    // spells it "110 ".
    EXPECT_TRUE(Contains(run.Err, "milman-report: code 110 appears 2 times in session 1 "
                                  "(s1/f.Result, s1/g.Result); left out\n"))
        << run.Err;
    const TRows changes = Csv("out/changes.csv");
    // Only a, b and c pair, and their rows follow the order of the sessions' lists.
    ASSERT_EQ(changes.size(), 4u) << Joined(changes);
    const std::size_t file1 = Column(changes[0], "file_1");
    const std::size_t file2 = Column(changes[0], "file_2");
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(changes[k + 1][file1], first[k].Path);
        EXPECT_EQ(changes[k + 1][file2], second[k].Path);
    }
    // The unpaired table keeps each code as written, so "110 " appears with its trailing blank.
    // s2/f.Result is unpaired because its code appears twice in session 1.
    EXPECT_EQ(
        Csv("out/retest_unpaired.csv"),
        (TRows{{"session", "file", "code", "reason"},
               {"1", "s1/d.Result", "a7", "no partner"},
               {"1", "s1/e.Result", "07", "no partner"},
               {"1", "s1/f.Result", "110", "code twice in this session, also in s1/g.Result"},
               {"1", "s1/g.Result", "110 ", "code twice in this session, also in s1/f.Result"},
               {"2", "s2/d.Result", "A7", "no partner"},
               {"2", "s2/e.Result", "7", "no partner"},
               {"2", "s2/f.Result", "110",
                "code twice in the other session: s1/f.Result, s1/g.Result"}}));

    // Without paths, the reasons name no file either.
    ASSERT_EQ(Run({"--retest", "--codes-only", "-o", "coded", "s1", "s2"}).Status, 1);
    // Without paths, the file column is gone and the reasons lose their "also in ..." tails.
    EXPECT_EQ(Csv("coded/retest_unpaired.csv"),
              (TRows{{"session", "code", "reason"},
                     {"1", "a7", "no partner"},
                     {"1", "07", "no partner"},
                     {"1", "110", "code twice in this session"},
                     {"1", "110 ", "code twice in this session"},
                     {"2", "A7", "no partner"},
                     {"2", "7", "no partner"},
                     {"2", "110", "code twice in the other session"}}));
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Keyed by relative path, so comparing two snapshots catches a file that was added, removed or
    // changed. A folder that does not exist gives an empty map.
    std::map<std::string, std::string> files;
    for (const std::string& file : FilesBelow(folder)) {
        files[file] = ReadAll(folder / file);
    }
    return files;
}

// A run that reads records but has nothing to compare (no pair, or a group
// without records) writes nothing: the tables of an earlier run into the
// same folder stay as they were, and the exit status says it failed.
TEST_F(Study, ARunWithNothingToCompareKeepsTheEarlierFiles) {
    std::mt19937 random(59);
    // Each code gets its own file, r<i>.Result, in the named folder. "twice" holds "1" and "1 ",
    // which count as one code once trimmed.
    const auto write = [&](const std::string& session, const std::vector<std::string>& codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            WriteRecords(folder / session, {{"r" + std::to_string(i) + ".Result", codes[i], "N",
                                             RandomProfile(random)}});
        }
    };
    write("s1", {"1", "2", "3"});
    write("s2", {"1", "2", "3"});
    write("strangers", {"8", "9"});
    write("twice", {"1", "1 "});
    fs::create_directories(folder / "empty");
    struct TCase {
        std::vector<std::string> Words; // after the run that writes the earlier files
        std::string Said;
    };
    // s1 and strangers share no code. s1 and twice share only code 1, which repeats in twice. The
    // strangers' codes 8 and 9 each occur in one record only, so --history has nothing to follow.
    const TCase cases[] = {
        {{"--retest", "s1", "strangers"}, "milman-report: no code is found once in each session"},
        {{"--retest", "s1", "twice"}, "milman-report: no code is found once in each session"},
        {{"--compare", "s1", "empty"}, "milman-report: empty: no results records"},
        {{"--retest", "empty", "s2"}, "milman-report: empty: no results records"},
        {{"--history", "strangers"}, "milman-report: no code is found in two or more records"},
        {{"--history", "empty"}, "milman-report: no results records"},
    };
    for (const TCase& c : cases) {
        const std::string words = ::testing::PrintToString(c.Words);
        fs::remove_all(folder / "out");
        const std::vector<std::string> options = {"--pdf", "--format=csv,xlsx,sav", "-o", "out"};
        // The earlier run uses the same mode on s1 and s2, which share codes 1 to 3 with one
        // record per session, so it succeeds and writes every format plus a page.
        const TRun earlier = Run(With({c.Words[0], "s1", "s2"}, options));
        ASSERT_EQ(earlier.Status, 0) << words << ": " << earlier.Err;
        const std::map<std::string, std::string> before = Snapshot(folder / "out");
        // A non-empty snapshot keeps the later comparison from passing merely because both runs
        // left nothing.
        ASSERT_FALSE(before.empty());

        // The options are the same as the earlier run's, so the same output folder and formats are
        // at stake; only the inputs differ.
        const TRun run = Run(With(c.Words, options));
        EXPECT_EQ(run.Status, 1) << words;
        EXPECT_TRUE(Contains(run.Err, c.Said)) << words << ": " << run.Err;
        EXPECT_TRUE(Snapshot(folder / "out") == before) << words;
    }
}

// Two groups are compared as independent: a record in both (the same folder
// twice, one inside the other, a link, a hard link) is a usage error that
// names it, as are two equal labels. Nothing is written.
TEST_F(Study, InputsThatShareARecordAndEqualLabelsAreUsageErrors) {
    std::mt19937 random(61);
    // all holds four records, two of them in all/sub. other holds two, and other/e.Result gets a
    // second name through a hard link below.
    WriteRecords(folder, {{"all/a.Result", "1", "N", RandomProfile(random)},
                          {"all/b.Result", "2", "N", RandomProfile(random)},
                          {"all/sub/c.Result", "3", "N", RandomProfile(random)},
                          {"all/sub/d.Result", "4", "N", RandomProfile(random)},
                          {"other/e.Result", "5", "N", RandomProfile(random)},
                          {"other/f.Result", "6", "N", RandomProfile(random)}});
    // The link's target "all" is relative and resolves from the link's own folder, the test's
    // folder, so link/sub is all/sub.
    fs::create_directory_symlink("all", folder / "link");
    fs::create_directories(folder / "hard");
    fs::create_hard_link(folder / "other/e.Result", folder / "hard/e.Result");
    struct TCase {
        std::vector<std::string> Words;
        std::string Message;
    };
    // The first shared record is named and the rest are counted: "all" twice shares all four
    // records, so "3 more"; all and all/sub share c and d, so "1 more". Files reached by two
    // spellings are named in both, with "the same file".
    const TCase cases[] = {
        {{"--compare", "all", "all"},
         "all/a.Result is in both groups, and 3 more: a record can be in one of them only"},
        {{"--retest", "all", "all/sub"},
         "all/sub/c.Result is in both sessions, and 1 more: a record can be in one of them only"},
        {{"--compare", "link/sub", "all"},
         "link/sub/c.Result and all/sub/c.Result, the same file, are in both groups, and 1 "
         "more: a record can be in one of them only"},
        {{"--compare", "hard", "other"},
         "hard/e.Result and other/e.Result, the same file, are in both groups: a record can be "
         "in one of them only"},
        {{"--compare", "all/b.Result", "./all/"},
         "all/b.Result and ./all/b.Result, the same file, are in both groups: a record can be in "
         "one of them only"},
        {{"--compare", "--labels=Группа,Группа", "all/sub", "other"},
         "invalid labels 'Группа,Группа' (the two names must differ)"},
    };
    for (const TCase& c : cases) {
        const std::string words = ::testing::PrintToString(c.Words);
        const TRun run = Run(With(c.Words, {"-o", "out"}));
        // Status 2 marks a usage error. The message is followed by the help hint, and no output
        // folder is created.
        EXPECT_EQ(run.Status, 2) << words;
        EXPECT_EQ(run.Err, "milman-report: " + c.Message +
                               "\nTry 'milman-report --help' for more information.\n")
            << words;
        EXPECT_FALSE(fs::exists(folder / "out")) << words;
    }

    // Folders of the same name are no error: the folders they are in tell them apart.
    WriteRecords(folder, {{"x/g/a.Result", "1", "N", RandomProfile(random)},
                          {"y/g/b.Result", "2", "N", RandomProfile(random)}});
    // Both inputs end in "g", and the group column shows each path as given, so the two groups can
    // still be told apart.
    const TRun sameNames = Run({"--compare", "-o", "out", "x/g", "y/g"});
    EXPECT_EQ(sameNames.Status, 0) << sameNames.Err;
    const TRows scores = Csv("out/scores.csv");
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[1][0], "x/g");
    EXPECT_EQ(scores[2][0], "y/g");
}

// One respondent counted twice in a group that is to be compared is worth a
// word, as --retest gives it; the records stay in the comparison.
TEST_F(Study, ACodeTwiceInACompareGroupIsNamedAndCounted) {
    std::mt19937 random(67);
    // In group a, "5" and " 5 " are the same code once trimmed; in group b, 7 repeats. Code 5 also
    // appears once in b, which is not a duplicate within b.
    WriteRecords(folder, {{"a/x.Result", "5", "N", RandomProfile(random)},
                          {"a/y.Result", " 5 ", "N", RandomProfile(random)},
                          {"a/z.Result", "6", "N", RandomProfile(random)},
                          {"b/u.Result", "5", "N", RandomProfile(random)},
                          {"b/v.Result", "7", "N", RandomProfile(random)},
                          {"b/w.Result", "7", "N", RandomProfile(random)}});
    const TRun run = Run({"--compare", "-o", "out", "a", "b"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    for (const char* line :
         {"milman-report: code 5 appears 2 times in group A (a/x.Result, a/y.Result); each is "
          "counted\n",
          "milman-report: code 7 appears 2 times in group B (b/v.Result, b/w.Result); each is "
          "counted\n"}) {
        EXPECT_TRUE(Contains(run.Err, line)) << run.Err;
    }
    EXPECT_FALSE(Contains(run.Err, "b/u.Result")) << "code 5 is once in group B";
    // All six records stay, so scores.csv has the header and six rows.
    EXPECT_EQ(Csv("out/scores.csv").size(), 7u);
}

// A file name can hold an escape sequence: it reaches standard error as
// "\xHH", never as the bytes that would retitle the terminal or clear the
// line. Cyrillic names pass as they are.
TEST_F(Study, ControlCharactersInFileNamesAreShownEscaped) {
    std::mt19937 random(71);
    // The folder name holds ESC ] 0 ; ... BEL, the terminal sequence that sets a window title.
    const std::string titled = "s\033]0;owned\007";
    WriteRecords(folder / titled, {{"a.Result", "1", "N", RandomProfile(random)},
                                   {"b.Result", "2", "N", RandomProfile(random)}});
    // This file is named like a record but has three lines. The valid record beside it shows that
    // one bad file does not stop the run.
    WriteAll(folder / "in/Иванов\033[2K.Result", "only\r\nthree\r\nlines\r\n");
    WriteRecords(folder / "in", {{"Петров.Result", "3", "N", RandomProfile(random)}});

    const TRun plain = Run({"-o", "out", "in"});
    // One file that is not a record makes the status 1. Its name shows ESC as "\x1B", in uppercase
    // hex, while the Cyrillic is kept as it is.
    EXPECT_EQ(plain.Status, 1);
    EXPECT_EQ(plain.Err, "milman-report: in/Иванов\\x1B[2K.Result: not a results record: the "
                         "file has 3 lines, a results record has 19\n");

    // Naming the same folder twice is the usage error of a record in both groups, which puts the
    // escaped folder name into the message.
    const TRun shared = Run({"--compare", "-o", "out", titled, titled});
    EXPECT_EQ(shared.Status, 2);
    EXPECT_TRUE(Contains(shared.Err, "milman-report: s\\x1B]0;owned\\x07/a.Result is in both "
                                     "groups"))
        << shared.Err;
    // Neither run's standard error holds a raw ESC or BEL byte.
    for (const TRun* run : {&plain, &shared}) {
        EXPECT_EQ(run->Err.find_first_of("\033\007"), std::string::npos) << run->Err;
    }
}

// Line 1's parts are read each on its own: a test date with minutes only, or
// without a time, keeps its record's code, so the sessions pair; a date that
// does not exist is no date, told once per record, and every table is still
// written.
TEST_F(Study, TestDatesReadInPartKeepTheCodeAndAnImpossibleDateIsNone) {
    struct TDated {
        // A file name, a code, the date written in each session, and the tested_1 and tested_2
        // text the tables must show. An empty Tested1 means that no date is read.
        std::string File, Code, Date1, Date2, Tested1, Tested2;
    };
    const TDated records[] = {
        {"a.Result", "1", "22.06.2011 10:01", "29.06.2011 9:05", "2011-06-22 10:01:00",
         "2011-06-29 09:05:00"},
        {"b.Result", "2", "22.06.2011", "29.06.2011", "2011-06-22", "2011-06-29"},
        {"c.Result", "3", "31.02.2011 10:00:00", "29.06.2011 10:00:00", "", "2011-06-29 10:00:00"},
    };
    std::mt19937 random(73);
    for (const TDated& r : records) {
        // Each record is written once to s1 with Date1 and once to s2 with Date2, so every code
        // has a partner in the other session.
        for (const auto& [session, date] : {std::pair{"s1", r.Date1}, std::pair{"s2", r.Date2}}) {
            WriteAll(folder / session / r.File,
                     RecordText("Код: " + r.Code + "  Имя: N  Дата ПФО: " + date,
                                RandomProfile(random)));
        }
    }
    const std::string told =
        "milman-report: s1/c.Result: test date \"31.02.2011 10:00:00\" is not a date";
    // Exactly one line must equal the message, and only one line may mention "date" at all. So the
    // dates with minutes only or without a time raise no message.
    const auto expectToldOnce = [&told](const TRun& run) {
        const std::vector<std::string> lines = Lines(run.Err);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << run.Err;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return Contains(line, "date"); }),
                  1)
            << run.Err;
    };

    const TRun retest = Run({"--retest", "--format=csv,xlsx,sav", "-o", "retest", "s1", "s2"});
    // An impossible date does not fail the run; every format is still written.
    EXPECT_EQ(retest.Status, 0) << retest.Err;
    expectToldOnce(retest);
    const TRows changes = Csv("retest/changes.csv");
    ASSERT_EQ(changes.size(), 4u) << Joined(changes);
    const std::size_t tested1 = Column(changes[0], "tested_1");
    const std::size_t tested2 = Column(changes[0], "tested_2");
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(changes[k + 1][0], records[k].Code);
        EXPECT_EQ(changes[k + 1][tested1], records[k].Tested1) << records[k].Code;
        EXPECT_EQ(changes[k + 1][tested2], records[k].Tested2) << records[k].Code;
    }
    // Only the header: all three codes pair, c's included.
    EXPECT_EQ(Csv("retest/retest_unpaired.csv").size(), 1u);
    for (const char* file : {"scores.xlsx", "scores.sav", "retest.xlsx", "retest.sav"}) {
        EXPECT_TRUE(fs::is_regular_file(folder / "retest" / file)) << file;
    }

    // A plain run: the same message, the scores table in every format.
    const TRun plain = Run({"--format=csv,xlsx,sav", "-o", "plain", "s1"});
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    expectToldOnce(plain);
    const TRows scores = Csv("plain/scores.csv");
    ASSERT_EQ(scores.size(), 4u) << Joined(scores);
    const std::size_t tested = Column(scores[0], "tested");
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(scores[k + 1][Column(scores[0], "code")], records[k].Code);
        EXPECT_EQ(scores[k + 1][tested], records[k].Tested1) << records[k].Code;
    }
    EXPECT_TRUE(fs::is_regular_file(folder / "plain/scores.xlsx"));
    if (!ProgramExists("pspp-convert")) {
        // The CSV and workbook checks above have already run; only the SPSS reading is skipped.
        GTEST_SKIP() << "no pspp-convert to read the SPSS file back";
    }
    // SPSS holds a date alone as its midnight, and no date as missing.
    const TRows cases = SavRows(folder / "plain/scores.sav");
    ASSERT_EQ(cases.size(), 4u) << Joined(cases);
    const std::size_t savTested = Column(cases[0], "tested");
    EXPECT_EQ(cases[1][savTested], "06/22/2011 10:01:00");
    EXPECT_EQ(cases[2][savTested], "06/22/2011 00:00:00");
    // A missing date must come back as a cell of spaces or as an empty cell; find_first_not_of
    // returning npos covers both.
    EXPECT_EQ(cases[3][savTested].find_first_not_of(' '), std::string::npos) << cases[3][savTested];
}

// The three kinds of run, each on the folders s1 and s2.
struct TMode {
    // The arguments name the mode and its inputs only; each test adds the options and output
    // folder with With.
    const char* Name;
    std::vector<std::string> Arguments;
};
const TMode kModes[] = {
    {"plain", {"s1"}},
    {"compare", {"--compare", "s1", "s2"}},
    {"retest", {"--retest", "s1", "s2"}},
};

TEST_F(Study, AFormulaAsANameStaysTextInEveryFormat) {
    // A name that a spreadsheet would take as a formula, given to code 1 in both sessions beside
    // an ordinary name.
    const std::string formula = "=HYPERLINK(\"x\")";
    std::mt19937 random(23);
    for (const char* session : {"s1", "s2"}) {
        WriteRecords(folder / session, {{"a.Result", "1", formula, RandomProfile(random)},
                                        {"b.Result", "2", "Обычное Имя", RandomProfile(random)}});
    }
    const std::optional<std::string> python = OpenpyxlPython();
    const bool pspp = ProgramExists("pspp-convert");

    for (const TMode& mode : kModes) {
        const std::string out = std::string("out-") + mode.Name;
        const TRun run = Run(With(mode.Arguments, {"--format=csv,xlsx,sav", "-o", out}));
        ASSERT_EQ(run.Status, 0) << mode.Name << ": " << run.Err;

        const bool plain = std::string(mode.Name) == "plain";
        const bool compare = std::string(mode.Name) == "compare";
        // Compare has the name in both groups, the others once.
        const std::size_t rows = compare ? 2 : 1;
        const TRows scores = Csv(out + "/scores.csv");
        const std::size_t name = Column(scores[0], "name");
        // In CSV the formula is kept as text by an apostrophe put in front of it.
        EXPECT_EQ(std::count_if(scores.begin(), scores.end(),
                                [&](const auto& row) { return row[name] == "'" + formula; }),
                  rows)
            << mode.Name << ": " << Joined(scores);

        if (python) {
            std::size_t found = 0;
            for (const std::string& cell :
                 XlsxFacts(*python, folder / out / "scores.xlsx", "cell")) {
                // No cell of the workbook may have the formula type "f".
                EXPECT_EQ(cell.find("\tf\t"), std::string::npos) << mode.Name << ": " << cell;
                // A fact line ends in a tab and the Python repr of the value, so the formula as
                // plain text ends the line as "\t'" + formula + "'", three characters longer than
                // the formula.
                if (cell.size() > formula.size() &&
                    cell.compare(cell.size() - formula.size() - 3, std::string::npos,
                                 "\t'" + formula + "'") == 0) {
                    // "cell\t" is five characters, so the tab found from position 5 follows the
                    // cell reference, and the next two characters start the type field. For
                    // "cell\tB2\ts\t..." they are "s\t": a string cell holding the formula text
                    // without an apostrophe.
                    EXPECT_EQ(cell.substr(cell.find('\t', 5) + 1, 2), "s\t")
                        << mode.Name << ": " << cell;
                    ++found;
                }
            }
            EXPECT_EQ(found, rows) << mode.Name;
            // The workbook also holds the summary and, in a study, its
            // comparison; then what each column holds.
            std::vector<std::string> sheets = {"sheet\tБаллы", "sheet\tСводка"};
            if (!plain) {
                sheets.emplace_back(compare ? "sheet\tСравнение" : "sheet\tПовтор");
            }
            sheets.emplace_back("sheet\tОписание столбцов");
            EXPECT_EQ(XlsxFacts(*python, folder / out / "scores.xlsx", "sheet"), sheets)
                << mode.Name;
        }
        if (pspp) {
            // The SPSS file holds the formula exactly as the name was written, without an
            // apostrophe.
            const TRows cases = SavRows(folder / out / "scores.sav");
            const std::size_t column = Column(cases[0], "name");
            EXPECT_EQ(std::count_if(cases.begin(), cases.end(),
                                    [&](const auto& row) { return row[column] == formula; }),
                      rows)
                << mode.Name << ": " << Joined(cases);
        }
    }
    if (!python || !pspp) {
        // The checks have run for every format that could be read; the skip only records what was
        // not read back.
        GTEST_SKIP() << "workbooks or SPSS files not read back: "
                     << (python ? "" : "no python3 with openpyxl ")
                     << (pspp ? "" : "no pspp-convert");
    }
}

TEST_F(Study, CodesOnlyLeavesNamesAndPathsOutOfEveryTableAndPage) {
    // The fifth record has no partner, for the table of the unpaired.
    const std::vector<std::string> names = {"Пржевальская Юлиана", "Щукин-Ёлкин Фёдор",
                                            "Цыбульская Жанна", "Эйзенштейн Ъ.", "Одиночкина Ыа"};
    const std::vector<std::string> codes = {"K7731", "K7732", "K7733", "K7734"};
    std::mt19937 random(29);
    for (const char* session : {"s1", "s2"}) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            WriteRecords(folder / session / "folder_qz",
                         {{"rec_qz" + std::to_string(i) + ".Result", codes[i], names[i],
                           RandomProfile(random)}});
        }
    }
    // A fifth record, present only in s2 and outside folder_qz, with its own code.
    WriteRecords(folder / "s2", {{"rec_qz9.Result", "K7739", names[4], RandomProfile(random)}});

    const std::optional<std::string> python = OpenpyxlPython();
    const bool pspp = ProgramExists("pspp-convert");
    const bool pdf = ProgramExists("pdftotext");
    // What a file shows a reader, or nothing when no program here reads it.
    const auto shown = [&](const fs::path& path) -> std::optional<std::string> {
        const std::string ending = path.extension().string();
        if (ending == ".csv") {
            return ReadAll(path);
        }
        if (ending == ".xlsx" && python) {
            std::string text;
            for (const std::string& cell : XlsxFacts(*python, path, "cell")) {
                text += cell + "\n";
            }
            return text;
        }
        if (ending == ".sav" && pspp) {
            return Joined(SavRows(path));
        }
        if (ending == ".pdf" && pdf) {
            return PdfText(path);
        }
        return std::nullopt;
    };

    std::vector<TMode> modes(std::begin(kModes), std::end(kModes));
    modes.push_back({"history", {"--history", "s1", "s2"}});
    for (const TMode& mode : modes) {
        const bool plain = std::string(mode.Name) == "plain";
        const bool history = std::string(mode.Name) == "history";
        // Labels are given only to the two modes that compare inputs.
        const std::vector<std::string> labels = plain || history
                                                    ? std::vector<std::string>{}
                                                    : std::vector<std::string>{"--labels=Один,Два"};
        const std::string out = std::string("coded-") + mode.Name;
        // The same run without --codes-only goes to "full" and proves the names would otherwise
        // appear. "full" is removed afterwards so the next mode starts with a fresh folder.
        const TRun full = Run(
            With(With(mode.Arguments, labels), {"--pdf", "--format=csv,xlsx,sav", "-o", "full"}));
        const TRun coded = Run(With(With(mode.Arguments, labels),
                                    {"--codes-only", "--pdf", "--format=csv,xlsx,sav", "-o", out}));
        EXPECT_EQ(full.Status, 0) << mode.Name << ": " << full.Err;
        EXPECT_EQ(coded.Status, 0) << mode.Name << ": " << coded.Err;
        // Without --codes-only the names are there to be left out.
        EXPECT_TRUE(Contains(ReadAll(folder / (history ? "full/history.csv" : "full/scores.csv")),
                             names[1]))
            << mode.Name;
        fs::remove_all(folder / "full");

        // A plain run also writes each record's own report, which names the
        // respondent: only its tables and the group page are checked.
        std::set<std::string> files = FilesBelow(folder / out);
        if (plain) {
            // A fixed list replaces the listing, leaving out the per-record reports.
            files = {"scores.csv", "scores.xlsx", "scores.sav", "summary.csv", "group.pdf"};
        }
        // A history page is named after its code, here K7731.
        const std::string page = plain     ? "group.pdf"
                                 : history ? "history/K7731.pdf"
                                           : std::string(mode.Name) + ".pdf";
        ASSERT_EQ(files.count(page), 1u) << mode.Name << ": " << ::testing::PrintToString(files);
        for (const std::string& file : files) {
            ASSERT_TRUE(fs::is_regular_file(folder / out / file)) << mode.Name << ": " << file;
            const std::optional<std::string> text = shown(folder / out / file);
            if (!text) {
                continue;
            }
            EXPECT_FALSE(text->empty()) << mode.Name << ": " << file;
            for (const std::string& name : names) {
                // The surname is the text before the first space, for example "Щукин-Ёлкин" from
                // "Щукин-Ёлкин Фёдор"; a name with no space is used whole.
                const std::string surname = name.substr(0, name.find(' '));
                EXPECT_FALSE(Contains(*text, surname))
                    << mode.Name << ": " << file << ": " << surname;
            }
            for (const char* path : {".Result", "rec_qz", "folder_qz", "s1/", "s2/"}) {
                EXPECT_FALSE(Contains(*text, path)) << mode.Name << ": " << file << ": " << path;
            }
            // The score and history tables must still hold every code, so a table that is empty or
            // lost its rows cannot pass the checks above.
            if (file.rfind("scores.", 0) == 0 || file.rfind("history.", 0) == 0) {
                for (const std::string& code : codes) {
                    EXPECT_TRUE(Contains(*text, code)) << mode.Name << ": " << file << ": " << code;
                }
            }
        }
        // The unpaired table keeps only session, code and reason, and only K7739 lacks a partner.
        if (std::string(mode.Name) == "retest") {
            EXPECT_EQ(Csv(out + "/retest_unpaired.csv"),
                      (TRows{{"session", "code", "reason"}, {"2", "K7739", "no partner"}}));
        }
    }
    if (!python || !pspp || !pdf) {
        GTEST_SKIP() << "not every file read back: " << (python ? "" : "no python3 with openpyxl ")
                     << (pspp ? "" : "no pspp-convert ") << (pdf ? "" : "no pdftotext");
    }
}

// Both modes read records in every spelling of the ending, tell a record left
// out with the prefix and the reason, and close on a terminal with what they
// read, left out and skipped.
TEST_F(Study, RecordsInAnyCaseAreReadAndTheSummaryCountsThem) {
    std::mt19937 random(41);
    // The ending is spelt in three cases. notes.txt is not named like a record, and utf8.Result
    // below has a record's lines re-encoded from Windows-1251 to UTF-8.
    WriteRecords(folder, {{"a/x.Result", "1", "A", RandomProfile(random)},
                          {"a/y.result", "2", "B", RandomProfile(random)},
                          {"b/z.RESULT", "1", "A", RandomProfile(random)},
                          {"b/w.Result", "2", "B", RandomProfile(random)}});
    WriteAll(folder / "a/notes.txt", "not a record");
    WriteAll(folder / "b/utf8.Result", Cp1251ToUtf8(RecordText(Line1("3", "C"), TProfile{})));
    for (const char* mode : {"--compare", "--retest"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(folder / "out");
        const TRun run = toolsupport::RunOnTerminal(folder, {mode, "-o", "out", "a", "b"});
        EXPECT_EQ(run.Status, 1) << run.Out;
        const std::vector<std::string> lines = toolsupport::TerminalLines(run.Out);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("milman-report: ", 0), 0u) << line;
        }
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "milman-report: b/utf8.Result: not a results record: the file is "
                             "UTF-8 text; results records are Windows-1251"),
                  1)
            << run.Out;
        // Four records read, the UTF-8 file left out, and notes.txt skipped.
        EXPECT_EQ(lines.back(), "milman-report: 4 records read, 1 left out, 1 file skipped");
        // --compare keeps all four records, plus the header. --retest keeps the two pairs (codes 1
        // and 2) in one row each, plus the header.
        EXPECT_EQ(Csv("out/scores.csv").size(), std::string(mode) == "--compare" ? 5u : 3u);
    }
    const TRun piped = Run({"--compare", "-o", "out", "a", "b"});
    // The closing count is written only on a terminal, so a run whose standard error is not a
    // terminal leaves it out.
    EXPECT_FALSE(Contains(piped.Err, "records read")) << piped.Err;
}

TEST_F(Study, AnInputWithoutRecordsWritesNothing) {
    std::mt19937 random(31);
    WriteRecords(folder, {{"full/a.Result", "1", "A", RandomProfile(random)},
                          {"full/b.Result", "2", "B", RandomProfile(random)}});
    // empty holds only a subfolder, notes holds a file not named like a record, and broken holds a
    // file named like one with three lines only.
    fs::create_directories(folder / "empty/sub");
    WriteAll(folder / "notes/readme.txt", "no records here");
    WriteAll(folder / "broken/x.Result", "only\r\nthree\r\nlines\r\n");
    struct TCase {
        std::vector<std::string> Words;
        std::string Empty; // the input named as holding no record
    };
    const TCase cases[] = {
        {{"--compare", "full", "empty"}, "empty"},
        {{"--compare", "notes", "full"}, "notes"},
        {{"--retest", "full", "broken"}, "broken"},
        {{"--retest", "empty", "full"}, "empty"},
    };
    for (const TCase& c : cases) {
        fs::remove_all(folder / "out");
        const TRun run = Run(With(c.Words, {"--pdf", "--format=csv,xlsx,sav", "-o", "out"}));
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(run.Status, 1) << words;
        EXPECT_TRUE(Contains(run.Err, "milman-report: " + c.Empty + ": no results records"))
            << words << ": " << run.Err;
        // Not even the summary is written: the output folder holds no file at all.
        EXPECT_EQ(FilesBelow(folder / "out"), std::set<std::string>{}) << words;
    }
}

TEST_F(Study, OnlyTheFormatsAskedForAreWritten) {
    std::mt19937 random(37);
    for (const char* session : {"s1", "s2"}) {
        WriteRecords(folder / session, {{"a.Result", "1", "A", RandomProfile(random)},
                                        {"b.Result", "2", "B", RandomProfile(random)}});
    }
    struct TCase {
        std::vector<std::string> Words;
        std::set<std::string> Files;
    };
    // The summary is CSV in every case. A retest also writes changes.csv and retest_unpaired.csv
    // as CSV. Without --format, CSV alone is written.
    const TCase cases[] = {
        {{"--compare", "--format=xlsx", "s1", "s2"},
         {"compare.xlsx", "scores.xlsx", "summary.csv"}},
        {{"--retest", "--format=xlsx", "s1", "s2"},
         {"retest.xlsx", "scores.xlsx", "summary.csv", "changes.csv", "retest_unpaired.csv"}},
        {{"--compare", "--format=sav,xlsx", "--pdf", "s1", "s2"},
         {"compare.xlsx", "compare.sav", "scores.xlsx", "scores.sav", "summary.csv",
          "compare.pdf"}},
        {{"--retest", "s1", "s2"},
         {"retest.csv", "scores.csv", "summary.csv", "changes.csv", "retest_unpaired.csv"}},
    };
    for (const TCase& c : cases) {
        fs::remove_all(folder / "out");
        const TRun run = Run(With(c.Words, {"-o", "out"}));
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(run.Status, 0) << words << ": " << run.Err;
        EXPECT_EQ(FilesBelow(folder / "out"), c.Files) << words;
    }
    fs::remove_all(folder / "out");
    // A plain run with only xlsx asked for writes no CSV of the scores.
    const TRun plain = Run({"--format=xlsx", "-o", "out", "s1"});
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_TRUE(fs::exists(folder / "out/scores.xlsx"));
    EXPECT_FALSE(fs::exists(folder / "out/scores.csv"));
}

TEST_F(Study, LabelsAreShownAsGivenOnThePages) {
    if (!ProgramExists("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    std::mt19937 random(47);
    // s1 holds codes 0 to 2 and s2 codes 0 to 3, so there are 3 and 4 records and three pairs by
    // code.
    for (int i = 0; i < 4; ++i) {
        const std::string code = std::to_string(i);
        if (i < 3) {
            WriteRecords(folder, {{"s1/r" + code + ".Result", code, "N", RandomProfile(random)}});
        }
        WriteRecords(folder, {{"s2/r" + code + ".Result", code, "N", RandomProfile(random)}});
    }
    struct TCase {
        std::vector<std::string> Words;
        std::string Page;
        std::vector<std::string> Shown;
    };
    const TCase cases[] = {
        {{"--compare", "s1", "s2"}, "compare.pdf", {"A: 100%2, n = 3", "B: 50%1, n = 4"}},
        {{"--retest", "s1", "s2"},
         "retest.pdf",
         {"Сессия 1: 100%2", "Сессия 2: 50%1", "пар по коду: 3"}},
    };
    for (const TCase& c : cases) {
        // Both labels hold a '%' followed by a digit, and the pages must show them as typed.
        const TRun run = Run(With(c.Words, {"--pdf", "--labels=100%2,50%1", "-o", "out"}));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string text = PdfText(folder / "out" / c.Page);
        for (const std::string& shown : c.Shown) {
            EXPECT_TRUE(Contains(text, shown)) << c.Page << ": " << shown << "\n" << text;
        }
    }
}

// A word of a PDF page and its box, as pdftotext -bbox gives it.
struct TWord {
    // Coordinates as pdftotext prints them, in points; a value that cannot be read becomes -1.
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::string Text;
};

// For name xMin, the value between xMin=" and the next quote: a tag holding xMin="56.8" gives
// "56.8". An absent attribute gives an empty string, which Number turns into nullopt.
std::string Attribute(const std::string& tag, const std::string& name) {
    const std::size_t start = tag.find(name + "=\"");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t value = start + name.size() + 2;
    return tag.substr(value, tag.find('"', value) - value);
}

// Scans the XHTML for each <word ...> tag: the tag runs up to '>', and the word's text runs to
// "</word>" as it stands, entities included. The next search starts at that closing tag.
std::vector<TWord> PdfWords(const fs::path& pdf) {
    const TShellRun run =
        RunShell("pdftotext -bbox " + ShellQuote(pdf.string()) + " - 2>/dev/null");
    EXPECT_EQ(run.Status, 0) << pdf;
    std::vector<TWord> words;
    std::size_t at = 0;
    while ((at = run.Out.find("<word ", at)) != std::string::npos) {
        const std::size_t close = run.Out.find('>', at);
        const std::size_t end = run.Out.find("</word>", close);
        const std::string tag = run.Out.substr(at, close - at);
        TWord word;
        word.XMin = Number(Attribute(tag, "xMin")).value_or(-1);
        word.YMin = Number(Attribute(tag, "yMin")).value_or(-1);
        word.XMax = Number(Attribute(tag, "xMax")).value_or(-1);
        word.YMax = Number(Attribute(tag, "yMax")).value_or(-1);
        word.Text = run.Out.substr(close + 1, end - close - 1);
        words.push_back(word);
        at = end;
    }
    return words;
}

// The words in lines, top to bottom, each line left to right: a word belongs
// to a line when its middle lies within the line's first word's height.
std::vector<std::vector<TWord>> PdfLines(std::vector<TWord> words) {
    // Words are sorted by vertical middle. A new line starts when a word's middle lies past the
    // YMax of the current line's first word: with that word at 100 to 110, a middle of 108 joins
    // the line and a middle of 112 starts the next.
    const auto middle = [](const TWord& w) { return (w.YMin + w.YMax) / 2; };
    std::sort(words.begin(), words.end(),
              [&](const TWord& l, const TWord& r) { return middle(l) < middle(r); });
    std::vector<std::vector<TWord>> lines;
    for (const TWord& word : words) {
        if (lines.empty() || middle(word) > lines.back().front().YMax) {
            lines.emplace_back();
        }
        lines.back().push_back(word);
    }
    for (auto& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const TWord& l, const TWord& r) { return l.XMin < r.XMin; });
    }
    return lines;
}

// "12", "-0.25", "5.667": a figure as the tables of the pages print it, with
// at most three decimals.
bool IsRoundedFigure(const std::string& word) {
    // The whole word must match: "5.667" and "-0.25" pass; "5.6667", "1e-05", "+3" and "5." fail.
    // The regex is compiled once and kept.
    static const std::regex kFigure("-?[0-9]+(\\.[0-9]{1,3})?");
    return std::regex_match(word, kFigure);
}

TEST_F(Study, PageTablesShowEveryFigureApartAndRounded) {
    if (!ProgramExists("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    // Three and four records: means, deviations and tests with endless decimals.
    std::mt19937 random(43);
    for (int i = 0; i < 4; ++i) {
        const std::string code = std::to_string(i);
        if (i < 3) {
            WriteRecords(folder, {{"s1/r" + code + ".Result", code, "N", RandomProfile(random)}});
        }
        WriteRecords(folder, {{"s2/r" + code + ".Result", code, "N", RandomProfile(random)}});
    }
    struct TCase {
        std::vector<std::string> Words;
        std::string Page;
    };
    const TCase cases[] = {
        {{"s1"}, "group.pdf"},
        {{"--compare", "s1", "s2"}, "compare.pdf"},
        {{"--retest", "s1", "s2"}, "retest.pdf"},
    };
    for (const TCase& c : cases) {
        const std::string out = "out-" + c.Page;
        const TRun run = Run(With(c.Words, {"--pdf", "-o", out}));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const auto lines = PdfLines(PdfWords(folder / out / c.Page));
        // The table: its header, led by "Шкала", and the 32 rows below it.
        const auto header = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.front().Text == "Шкала";
        });
        ASSERT_NE(header, lines.end()) << c.Page;
        // At least kScores lines must follow the header, so the loop below stays within the page's
        // lines.
        ASSERT_GE(lines.end() - header, static_cast<std::ptrdiff_t>(kScores + 1)) << c.Page;
        std::size_t figures = 0;
        for (auto line = header; line != header + kScores + 1; ++line) {
            std::string shown;
            for (const TWord& word : *line) {
                shown += word.Text + " ";
            }
            // Within a line, each word must begin at or after the end of the word to its left.
            for (std::size_t k = 1; k < line->size(); ++k) {
                EXPECT_GE((*line)[k].XMin, (*line)[k - 1].XMax)
                    << c.Page << ": '" << (*line)[k - 1].Text << "' and '" << (*line)[k].Text
                    << "' overlap in: " << shown;
            }
            for (const TWord& word : *line) {
                // Any word with a digit counts as a figure and must be rounded.
                if (word.Text.find_first_of("0123456789") == std::string::npos) {
                    continue;
                }
                ++figures;
                EXPECT_TRUE(IsRoundedFigure(word.Text))
                    << c.Page << ": '" << word.Text << "' in: " << shown;
            }
        }
        // On average at least four figures per score row, so a table that lost its columns fails.
        EXPECT_GE(figures, 4 * kScores) << c.Page;
    }
}

// A workbook waits in scratch files while it is written. They go beside the
// output, not into /tmp, and every write of them is checked: a full /tmp
// costs nothing, and a full output folder fails the run whole, naming the
// reason, with the earlier files kept. Each file system is a private small
// tmpfs, which only root may mount.
TEST_F(Study, AFullFileSystemNeverGivesAWorkbookWithRowsMissing) {
    // unshare -m gives the script its own mount namespace, so the tmpfs mounts disappear with it
    // and the host's /tmp is untouched.
    if (::geteuid() != 0 || RunShell("unshare -m true 2>/dev/null").Status != 0) {
        GTEST_SKIP() << "mounting a private tmpfs needs root and unshare -m";
    }
    std::mt19937 random(67);
    for (const char* session : {"s1", "s2"}) {
        std::vector<TRecord> records;
        records.reserve(300);
        // 300 records in each session, with codes 0 to 299, enough that a workbook's scratch needs
        // more room than /tmp is left with.
        for (int i = 0; i < 300; ++i) {
            records.push_back({std::string(session) + "/r" + std::to_string(i) + ".Result",
                               std::to_string(i), "Имя " + std::to_string(i),
                               RandomProfile(random)});
        }
        WriteRecords(folder, records);
    }
    // The tool is copied beside the records first: its build may lie below
    // /tmp, which the new file system then hides (the test's own folder stays
    // reachable as the working folder).
    const std::string run = "./milman-report --compare --format=csv,xlsx ";
    // /tmp full to the last byte; then an output folder on a file system with
    // room for the tables as CSV but not for a workbook's scratch as well.
    const std::string script =
        "cp " + ShellQuote(MILMAN_REPORT_PATH) + " milman-report && " +
        "mount -t tmpfs -o size=256k tmpfs /tmp && "
        "{ dd if=/dev/zero of=/tmp/fill bs=4k 2>/dev/null; true; } && " +
        run + "-o tmp-full s1 s2 2>tmp-full.err; echo $? >tmp-full.status; " +
        "mkdir small && mount -t tmpfs -o size=4m tmpfs small && " + run +
        "-o small/out s1 s2 2>/dev/null && cp -a small/out before && " +
        "room=$(cat small/out/*.csv | wc -c) && "
        "{ dd if=/dev/zero of=small/fill bs=4k 2>/dev/null; true; } && "
        "truncate -s -$((room + 65536)) small/fill && " +
        run + "-o small/out s1 s2 2>full.err; echo $? >full.status; " +
        "rm small/fill && diff -r before small/out >full.diff; echo $? >full.same";
    // The script writes each run's status and messages to files because it goes on after each run.
    // The test reads those files, not the shell's own status.
    const TShellRun shell = RunShell("cd " + ShellQuote(folder.string()) + " && unshare -m sh -c " +
                                     ShellQuote(script));
    ASSERT_EQ(shell.Status, 0);

    EXPECT_EQ(ReadAll(folder / "tmp-full.status"), "0\n") << ReadAll(folder / "tmp-full.err");
    if (const std::optional<std::string> python = OpenpyxlPython()) {
        const TShellRun rows =
            RunShell(*python +
                     " -c 'import sys, openpyxl\n"
                     "for sheet in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
                     "    print(sheet.title, sheet.max_row)' " +
                     ShellQuote((folder / "tmp-full/scores.xlsx").string()));
        EXPECT_EQ(rows.Status, 0);
        // Баллы has the header and 600 records (300 per session). Сводка has the header and two
        // rows per score, and Сравнение the header and one row per score.
        EXPECT_EQ(rows.Out, "Баллы 601\nСводка 65\nСравнение 33\nОписание столбцов 68\n");
    }

    EXPECT_EQ(ReadAll(folder / "full.status"), "1\n");
    EXPECT_TRUE(Contains(ReadAll(folder / "full.err"), "No space left on device"))
        << ReadAll(folder / "full.err");
    // diff -r exits 0 only when the failed run left the earlier output byte for byte as it was.
    EXPECT_EQ(ReadAll(folder / "full.same"), "0\n") << ReadAll(folder / "full.diff");
}

// A text too long for a cell of a format being written (a workbook cell holds
// 32,767 characters, an SPSS string 32,767 bytes) leaves out that record
// alone, naming its file: every table is written with the other records. A
// format not written, or a column not written, refuses nothing.
TEST_F(Study, ATextTooLongForACellLeavesOutItsRecordOnly) {
    std::mt19937 random(71);
    // In UTF-8 each "Ж" is two bytes: 40,000 bytes exceed an SPSS string's 32,767 bytes, yet
    // 20,000 characters fit a workbook cell.
    std::string cyrillic; // 20,000 characters, 40,000 bytes
    for (int i = 0; i < 20000; ++i) {
        cyrillic += "Ж";
    }
    WriteRecords(folder, {{"s1/a.Result", "1", "A", RandomProfile(random)},
                          {"s1/b.Result", "2", "B", RandomProfile(random)},
                          {"s1/long.Result", "3", cyrillic, RandomProfile(random)},
                          {"s2/c.Result", "1", "C", RandomProfile(random)},
                          {"s2/d.Result", "2", "D", RandomProfile(random)}});
    struct TCase {
        std::vector<std::string> Options;
        std::string Said; // empty: the record is kept
    };
    const std::string sav = "milman-report: s1/long.Result: \"name\" is 40000 bytes long, more "
                            "than an SPSS string holds (32767)\n";
    // Writing sav refuses the long name. csv with xlsx keeps it. --codes-only does not write the
    // name column, so nothing is refused even with sav.
    const TCase cases[] = {
        {{"--format=csv,sav"}, sav},
        {{"--format=xlsx,sav"}, sav},
        {{"--format=csv,xlsx"}, ""},
        {{"--format=csv,sav", "--codes-only"}, ""},
    };
    for (const TCase& c : cases) {
        const std::string words = ::testing::PrintToString(c.Options);
        fs::remove_all(folder / "out");
        const TRun run = Run(With({"--compare", "-q", "-o", "out", "s1", "s2"}, c.Options));
        EXPECT_EQ(run.Status, c.Said.empty() ? 0 : 1) << words << ": " << run.Err;
        EXPECT_EQ(LinesNaming(run.Err, "long.Result"), c.Said) << words;
        // "--format=" is nine characters long, so "--format=csv,sav" gives "csv", the first format
        // asked for, whose scores file must exist.
        const std::string first = c.Options[0].substr(9, c.Options[0].find(',') - 9);
        EXPECT_TRUE(fs::exists(folder / "out" / ("scores." + first))) << words;
        if (c.Options[0].find("csv") != std::string::npos) {
            // Five records and the header when the long one is kept, or four and the header when
            // it is left out.
            EXPECT_EQ(Csv("out/scores.csv").size(), c.Said.empty() ? 6u : 5u) << words;
        }
    }

    // Past a workbook cell too: the first refusal names it.
    WriteRecords(folder, {{"s1/long.Result", "3", cyrillic + cyrillic, RandomProfile(random)}});
    fs::remove_all(folder / "out");
    const TRun run = Run({"--compare", "-q", "--format=xlsx", "-o", "out", "s1", "s2"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(LinesNaming(run.Err, "long.Result"),
              "milman-report: s1/long.Result: \"name\" is 40000 characters long, more than a "
              "workbook cell holds (32767)\n");
    EXPECT_TRUE(fs::exists(folder / "out/scores.xlsx"));
}

} // namespace

namespace {

// A record of `code` tested on `date` ("DD.MM.YYYY", or text that is no date).
void WriteSession(const fs::path& path, const std::string& code, const std::string& date,
                  const TProfile& profile) {
    // The name is "Имя " followed by the code. date is put in as written, so text that is no date
    // reaches the tool unchanged.
    WriteAll(path,
             RecordText("Код: " + code + "  Имя: Имя " + code + "  Дата ПФО: " + date, profile));
}

// All scores are equal, so every score changes by the same amount between sessions, and one
// column's change stands for all.
TProfile Flat(std::int32_t score) {
    TProfile profile{};
    profile.fill(score);
    return profile;
}

} // namespace

// A history puts one code's records in date order across folders, names the
// ties and the dates that cannot be read once each, and gives the changes
// from the first session to the last with the reliable change index of the
// scores the reliability table names.
TEST_F(Study, HistoryOrdersSessionsAcrossFoldersAndJudgesTheChange) {
    // Code A has four records: 2020, two on the same day of 2021, and one with no readable date.
    // Code B has a single record. Code C has two records on the same day of 2022, one with a time
    // and one without.
    WriteSession(folder / "y2020/a.Result", "A", "01.09.2020", Flat(10));
    WriteSession(folder / "y2021/b.Result", "A", "01.09.2021", Flat(11));
    WriteSession(folder / "y2021/a.Result", "A", "01.09.2021", Flat(12));
    WriteSession(folder / "y2020/late.Result", "A", "never", Flat(4));
    WriteSession(folder / "y2020/solo.Result", "B", "01.09.2020", Flat(1));
    WriteSession(folder / "y2021/c2.Result", "C", "01.02.2022 10:00:00", Flat(2));
    WriteSession(folder / "y2020/c1.Result", "C", "01.02.2022", Flat(9));
    // Semicolons separate the fields and commas mark the decimals, and the tool reads the table in
    // this form.
    WriteAll(folder / "rci.csv", "score;sd;rxx\ngl_ideal_P;5;0,8\nEa;4;0,9\n");

    const TRun run =
        Run({"--history", "--rci=rci.csv", "--format=csv,sav", "-o", "out", "y2020", "y2021"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(LinesNaming(run.Err, "same test date"),
              "milman-report: code A: y2021/a.Result and y2021/b.Result have the same test date "
              "(2021-09-01); ordered by file name\n")
        << run.Err;
    EXPECT_EQ(LinesNaming(run.Err, "put last"),
              "milman-report: code A: y2020/late.Result has no test date that can be read; put "
              "last\n")
        << run.Err;

    const TRows history = Csv("out/history.csv");
    // The header, A's four sessions and C's two; B, with one record, gets no history.
    ASSERT_EQ(history.size(), 7u) << Joined(history);
    const std::vector<std::string> lead = {"code", "session", "file", "name", "tested"};
    EXPECT_EQ(std::vector<std::string>(history[0].begin(), history[0].begin() + 5), lead);
    const std::size_t file = Column(history[0], "file");
    std::vector<std::string> order;
    for (std::size_t r = 1; r < history.size(); ++r) {
        // Each row reads as code, session number and file, so "A2 y2021/a.Result" is A's second
        // session.
        order.push_back(history[r][0] + history[r][1] + " " + history[r][file]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A1 y2020/a.Result", "A2 y2021/a.Result",
                                               "A3 y2021/b.Result", "A4 y2020/late.Result",
                                               "C1 y2020/c1.Result", "C2 y2021/c2.Result"}));

    // A: 10 -> 4, so every change is -6; C: 9 -> 2.
    const TRows change = Csv("out/history_change.csv");
    // One change row each for A and C.
    ASSERT_EQ(change.size(), 3u);
    const std::size_t rciP = Column(change[0], "gl_ideal_P_rci");
    const std::size_t rciEa = Column(change[0], "Ea_rci");
    // Five leading columns, one change per score, and a reliable change index only for the two
    // scores in rci.csv.
    EXPECT_EQ(change[0].size(), 5 + kScores + 2);
    EXPECT_EQ(change[1][Column(change[0], "sessions")], "4");
    EXPECT_EQ(change[1][Column(change[0], "ws_real_OD")], "-6");
    EXPECT_EQ(change[2][Column(change[0], "Fs")], "-7");
    // -6 / (√2 · 5 · √0.2) and -6 / (√2 · 4 · √0.1); -7 / √10 and -7 / √3.2.
    const std::array<std::pair<std::string, double>, 4> expected = {{
        {change[1][rciP], -1.8973665961010275},
        {change[1][rciEa], -3.3541019662496847},
        {change[2][rciP], -2.2135943621178655},
        {change[2][rciEa], -3.913118960624632},
    }};
    for (const auto& [cell, value] : expected) {
        ASSERT_TRUE(Number(cell)) << cell;
        // A tolerance of 1e-12 demands that the cells carry the full precision of a double.
        EXPECT_NEAR(*Number(cell), value, 1e-12);
    }
    EXPECT_TRUE(fs::is_regular_file(folder / "out/history_change.sav"));
    // Only CSV and SPSS were asked for, so no workbook is written.
    EXPECT_FALSE(fs::exists(folder / "out/history.xlsx"));
}

// The page of a history holds the code, the small charts and the table for
// two sessions and for twenty, with no word of it on another and every word
// on the sheet; a code that cannot be a file name as it stands gets a safe
// one, and the page shows the code itself.
TEST_F(Study, HistoryPagesKeepEveryWordApartFromTwoToTwentySessions) {
    if (!ProgramExists("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    std::mt19937 random(71);
    for (int s = 0; s < 20; ++s) {
        char date[16];
        // Day 1 + s % 28, month 1 + s % 12 and year 2010 + s: s = 0 gives "01.01.2010" and s = 19
        // gives "20.08.2029", so the twenty dates are distinct and increasing.
        std::snprintf(date, sizeof date, "%02d.%02d.20%02d", 1 + s % 28, 1 + s % 12, 10 + s);
        // The codes "L/20" and ".." cannot be used as file names as they stand.
        WriteSession(folder / "in" / ("long" + std::to_string(s) + ".Result"), "L/20", date,
                     RandomProfile(random));
        if (s < 2) {
            WriteSession(folder / "in" / ("short" + std::to_string(s) + ".Result"), "..", date,
                         RandomProfile(random));
        }
    }
    WriteAll(folder / "rci.csv", "score,sd,rxx\ngl_real_K,2.5,0.7\nFs,3,0.85\n");
    const TRun run = Run({"--history", "--pdf", "--rci=rci.csv", "-o", "out", "in"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::set<std::string> files = FilesBelow(folder / "out/history");
    // One page per code, written directly in out/history.
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(files);
    for (const std::string& page : files) {
        EXPECT_EQ(page.find('/'), std::string::npos) << page;
        // The ".." code does not become the page name "...pdf".
        EXPECT_NE(page, "...pdf");
        const std::vector<TWord> words = PdfWords(folder / "out/history" / page);
        // Over 150 words, so the page holds its charts and table and not just a title.
        ASSERT_GT(words.size(), 150u) << page;
        const std::string text = PdfText(folder / "out/history" / page);
        EXPECT_TRUE(Contains(text, page.starts_with("L") ? "Код: L/20" : "Код: ..")) << text;
        EXPECT_TRUE(Contains(text, "Имя")) << text;
        EXPECT_TRUE(Contains(text, "SD и r_xx: из таблицы rci.csv")) << text;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const TWord& a = words[i];
            EXPECT_TRUE(a.XMin >= 0 && a.YMin >= 0 && a.XMax <= 595.3 && a.YMax <= 841.9)
                << page << ": '" << a.Text << "' leaves the sheet";
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const TWord& b = words[j];
                // A small tolerance: glyph boxes of neighbours touch.
                const bool apart = a.XMax <= b.XMin + 0.5 || b.XMax <= a.XMin + 0.5 ||
                                   a.YMax <= b.YMin + 0.5 || b.YMax <= a.YMin + 0.5;
                EXPECT_TRUE(apart) << page << ": '" << a.Text << "' overlaps '" << b.Text << "'";
            }
        }
        const auto lines = PdfLines(words);
        const auto header = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.front().Text == "Шкала";
        });
        ASSERT_NE(header, lines.end()) << page;
        EXPECT_GE(lines.end() - header, 17) << page; // the header and 16 rows, twice over
    }
}

// A history needs its inputs once each and a reliability table it can use:
// a file named twice is read once, and a bad table writes nothing.
TEST_F(Study, HistoryReadsAFileOnceAndRefusesABadReliabilityTable) {
    // Code A has one record, and code B has two records a year apart.
    WriteSession(folder / "in/a.Result", "A", "01.09.2020", Flat(3));
    WriteSession(folder / "in/b.Result", "B", "01.09.2020", Flat(3));
    WriteSession(folder / "in/b2.Result", "B", "01.09.2021", Flat(5));
    // in/a.Result is reached through the folder and named again directly.
    const TRun twice = Run({"--history", "-o", "out", "in", "in/a.Result"});
    EXPECT_EQ(twice.Status, 0) << twice.Err;
    EXPECT_TRUE(Contains(twice.Err, "in/a.Result: the same file as in/a.Result; read once"))
        << twice.Err;
    // Only B has two records, so the change table has the header and one row.
    EXPECT_EQ(Csv("out/history_change.csv").size(), 2u);

    struct TCase {
        std::string Table;
        std::string Said;
    };
    const TCase cases[] = {
        {"score,sd\nEa,1\n", "rci.csv, row 1: the column rxx is missing"},
        {"score,sd,rxx\nEx,1,0.5\n", "rci.csv, row 2: 'Ex' is no score"},
        {"score,sd,rxx\nEa,1,0.5\nEa,2,0.5\n", "rci.csv, row 3: Ea is given twice"},
        {"score,sd,rxx\nEa,0,0.5\n", "rci.csv, row 2: Ea: sd must be a number above 0"},
        {"score,sd,rxx\nEa,1,1\n", "rci.csv, row 2: Ea: rxx must be at least 0 and below 1"},
        {"score,sd,rxx\nEa,1,x\n", "rci.csv, row 2: 'x' is not a number"},
        {"score,sd,rxx\n", "rci.csv: the table has no rows below its header"},
    };
    // The snapshot comes from the successful run above, and each bad table must leave it exactly
    // as it is.
    const std::map<std::string, std::string> before = Snapshot(folder / "out");
    for (const TCase& c : cases) {
        WriteAll(folder / "rci.csv", c.Table);
        const TRun run = Run({"--history", "--rci=rci.csv", "-o", "out", "in"});
        EXPECT_EQ(run.Status, 1) << c.Table;
        EXPECT_TRUE(Contains(run.Err, c.Said)) << c.Table << run.Err;
        EXPECT_TRUE(Snapshot(folder / "out") == before) << c.Table;
    }
}

// With --reference, the SD that the reliability table leaves empty is the
// reference group's; the table's label says where each came from.
TEST_F(Study, HistoryTakesAnEmptySdFromTheReferenceGroup) {
    WriteSession(folder / "in/a1.Result", "A", "01.09.2020", Flat(3));
    WriteSession(folder / "in/a2.Result", "A", "01.09.2021", Flat(5));
    // The sample SD of 2, 4 and 6 is 2: the mean is 4, the squared deviations sum to 8, and √(8 /
    // 2) = 2.
    for (const int score : {2, 4, 6}) { // sd 2
        WriteSession(folder / "staff" / (std::to_string(score) + ".Result"), "S", "01.01.2020",
                     Flat(score));
    }
    // Ea has no SD of its own, so it takes the reference group's; Fs keeps its 4.
    WriteAll(folder / "rci.csv", "score,sd,rxx\nEa,,0.5\nFs,4,0.5\n");
    const TRun run = Run({"--history", "--reference=staff", "--rci=rci.csv", "-o", "out", "in"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TRows change = Csv("out/history_change.csv");
    ASSERT_EQ(change.size(), 2u);
    // 2 / (√2 · 2 · √0.5) and 2 / (√2 · 4 · √0.5).
    EXPECT_NEAR(Number(change[1][Column(change[0], "Ea_rci")]).value_or(0), 1.0, 1e-12);
    EXPECT_NEAR(Number(change[1][Column(change[0], "Fs_rci")]).value_or(0), 0.5, 1e-12);
    EXPECT_TRUE(Contains(run.Err, "SD where --rci gives none from local group: staff, n = 3"))
        << run.Err;

    WriteAll(folder / "rci.csv", "score,sd,rxx\nEa,,0.5\n");
    // Without --reference, the empty SD cannot be filled and is read as a value that is not a
    // number.
    const TRun alone = Run({"--history", "--rci=rci.csv", "-o", "out2", "in"});
    EXPECT_EQ(alone.Status, 1);
    EXPECT_TRUE(Contains(alone.Err, "rci.csv, row 2: '' is not a number")) << alone.Err;
}
