// The figures of each record's profile (figures.csv) and, with --reference,
// its standing in a local reference group (standing.csv), as a user runs the
// program: figures worked out by hand, a respondent's own record left out of
// the group however its file is named, the columns --codes-only leaves out,
// the other formats, a reference folder with nothing to read, and --reference
// refused where no record is reported.
#include "analysis/ScoreNames.h"
#include "record/Record.h"
#include "tests/tools/ToolSupport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using toolsupport::ParseCsv;
using toolsupport::ProgramExists;
using toolsupport::ReadAll;
using toolsupport::RecordText;
using toolsupport::RunShell;
using toolsupport::RunTool;
using toolsupport::ShellQuote;
using toolsupport::TRun;
using toolsupport::WriteAll;

using TRows = std::vector<std::vector<std::string>>;
using TProfile = record::TMotivationalProfile;
using TFigures = std::vector<std::optional<double>>;

// Scores per profile; standing.csv holds one row per score of each reported record, so two records
// give 2·kScores rows after the header.
constexpr std::size_t kScores = record::kProfileSize;

// A profile from its four parts of seven scales and the four emotional scores.
TProfile Profile(const std::array<std::array<int, 7>, 4>& parts,
                 const std::array<int, 4>& emotional) {
    // Value-initialised, so any position the loops do not reach stays 0; the parts fill positions
    // 0–27 in the order given and the emotional scores fill 28–31, the positions SetUp names Ea,
    // Es, Fa and Fs.
    TProfile p{};
    std::size_t i = 0;
    for (const auto& part : parts) {
        for (const int score : part) {
            p[i++] = score;
        }
    }
    for (const int score : emotional) {
        p[i++] = score;
    }
    return p;
}

// The name is always "Имя " followed by the code, so a search for "Имя" in any cell catches a name
// that was written.
void WriteRecord(const fs::path& path, const std::string& code, const TProfile& profile) {
    WriteAll(path,
             RecordText("Код: " + code + "  Имя: Имя " + code + "  Дата ПФО: 14.03.2024 10:15:00",
                        profile));
}

// Reads a whole cell as a double. An empty cell, one from_chars cannot parse, or one with text
// after the number ("1.5x" stops at 'x') gives nullopt, so ExpectFigures fails on text where a
// figure should be.
std::optional<double> Number(const std::string& cell) {
    double value = 0;
    const char* end = cell.data() + cell.size();
    const auto [ptr, error] = std::from_chars(cell.data(), end, value);
    if (cell.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The cells of `row` from `first` on are `expected`: empty where it has no
// value, else a number within 1e-12 of it (relative to its size).
void ExpectFigures(const std::vector<std::string>& header, const std::vector<std::string>& row,
                   std::size_t first, const TFigures& expected) {
    // ASSERT returns from this helper on failure, so the indexing below never runs past the row.
    ASSERT_GE(row.size(), first + expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) {
        const std::string& cell = row[first + j];
        const std::string what = row[0] + " " + header[first + j] + " '" + cell + "'";
        // An undefined figure, such as r for a flat profile, must be an empty cell; any other text
        // fails.
        if (!expected[j]) {
            EXPECT_EQ(cell, "") << what;
            continue;
        }
        const std::optional<double> value = Number(cell);
        ASSERT_TRUE(value) << what;
        // The tolerance is 1e-12 times the expected magnitude, but never below 1e-12 absolute: an
        // expected 112 allows 1.12e-10, and an expected 0 or 0.88 allows 1e-12.
        EXPECT_NEAR(*value, *expected[j], 1e-12 * std::max(1.0, std::abs(*expected[j]))) << what;
    }
}

// The leading columns come first, then twelve figures for each sphere, gl_ before ws_. That makes
// 24 figure columns, in the order of the lists passed to ExpectFigures.
std::vector<std::string> FiguresHeader(const std::vector<std::string>& leading) {
    std::vector<std::string> header = leading;
    for (const char* sphere : {"gl_", "ws_"}) {
        for (const char* figure : {"gap_P", "gap_K", "gap_S", "gap_O", "gap_D", "gap_DR", "gap_OD",
                                   "d", "level", "spread", "shape", "r"}) {
            header.push_back(std::string(sphere) + figure);
        }
    }
    return header;
}

// The leading columns come first, then eleven columns for one score; standing.csv has one row per
// score rather than one row per record.
std::vector<std::string> StandingHeader(const std::vector<std::string>& leading) {
    std::vector<std::string> header = leading;
    for (const char* column : {"score", "value", "ref_n", "ref_mean", "ref_sd", "z", "t", "pr",
                               "normal_t", "sten", "ch_below"}) {
        header.emplace_back(column);
    }
    return header;
}

// These are the identification columns both tables start with when --codes-only is not given.
// scores.csv starts with the same four, which lets rows be matched across tables.
const std::vector<std::string> kNamed = {"file", "code", "name", "tested"};

// The reference group ref/: three records whose first score is 2, 4 and 6,
// whose Ea and Fs are the same in all three, and whose other scores differ.
// new/x.Result is no member; its first score is 4.
class Figures : public toolsupport::TToolTest {
protected:
    void SetUp() override {
        for (int k = 1; k <= 3; ++k) {
            TProfile p{};
            for (std::size_t i = 0; i < kScores; ++i) {
                // (i + 2k) mod 14 keeps every score in 0–13 and makes record k's first score 2k.
                // The group's first scores are therefore 2, 4 and 6, with mean 4 and sample SD 2.
                p[i] = static_cast<int>((i + 2 * static_cast<std::size_t>(k)) % 14);
            }
            p[28] = 5;     // Ea
            // Es and Fa vary with k, so only Ea and Fs have no spread in the group.
            p[29] = k;     // Es
            p[30] = k + 1; // Fa
            p[31] = 7;     // Fs
            WriteRecord(folder / ("ref/r" + std::to_string(k) + ".Result"), std::to_string(k), p);
        }
        TProfile x{};
        // Every score of x is 4. Its first score sits at the group's mean, and its Ea falls below
        // the group's constant 5.
        x.fill(4);
        WriteRecord(folder / "new/x.Result", "x", x);
    }

    TRun Run(const std::vector<std::string>& arguments) { return RunTool(folder, arguments); }
    TRows Csv(const std::string& relative) { return ParseCsv(ReadAll(folder / relative)); }
};

// The expected figures fit d² = level + spread + shape with n = 7. Here level = 7(Δmean)², spread
// = 7(ΔSD)² using population SDs, and shape = 14·Sx·Sy·(1 − r). A gap is the second part's score
// minus the first's.
TEST_F(Figures, EachSphereHasItsGapsDistanceItsPartsAndR) {
    // a: the real profile the ideal reversed (r = -1, all of d² shape); a
    // flat real profile at work (r undefined, d² level and spread only).
    WriteRecord(folder / "in/a.Result", "a",
                Profile({{{1, 2, 3, 4, 5, 6, 7},
                          {7, 6, 5, 4, 3, 2, 1},
                          {3, 4, 5, 6, 7, 8, 9},
                          {5, 5, 5, 5, 5, 5, 5}}},
                        {1, 2, 3, 4}));
    // b: gaps 1, 0, 2, 0, 0, 3, 0 (Σx = 28, Σy = 34, Σy² = 204, Σxy = 165);
    // both profiles flat at work.
    WriteRecord(folder / "in/b.Result", "b",
                Profile({{{1, 2, 3, 4, 5, 6, 7},
                          {2, 2, 5, 4, 5, 9, 7},
                          {3, 3, 3, 3, 3, 3, 3},
                          {5, 5, 5, 5, 5, 5, 5}}},
                        {0, 0, 0, 0}));
    const TRun run = Run({"-o", "out", "in"});
    // Neither record gives cause for a message, so any line on standard error fails the test.
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");

    const TRows figures = Csv("out/figures.csv");
    const TRows scores = Csv("out/scores.csv");
    // Each table has a header and one row per record, a before b in name order.
    ASSERT_EQ(figures.size(), 3u);
    ASSERT_EQ(scores.size(), 3u);
    const std::vector<std::string> header = FiguresHeader(kNamed);
    EXPECT_EQ(figures[0], header);
    for (std::size_t r = 1; r < figures.size(); ++r) {
        ASSERT_EQ(figures[r].size(), header.size());
        EXPECT_EQ(std::vector(figures[r].begin(), figures[r].begin() + 4),
                  std::vector(scores[r].begin(), scores[r].begin() + 4));
    }
    // For a in gl, the gaps 6 … −6 give d² = 112; equal means and SDs leave level and spread at 0,
    // so shape = 14·2·2·2 = 112 with r = −1. In ws, the gaps 2 … −4 give d² = 35; means 6 and 5
    // give level 7, and SDs 2 and 0 give spread 28. For b, 36/7 + 0.887 + 7.970 = 14, which is b's
    // d².
    ExpectFigures(header, figures[1], 4,
                  {6, 4, 2, 0,  -2, -4, -6, std::sqrt(112.0), 0, 0,  112, -1, // gl
                   2, 1, 0, -1, -2, -3, -4, std::sqrt(35.0),  7, 28, 0,   std::nullopt});
    // level 36/7; Sx = 2, Sy = √272 / 7; r = 203 / (14 √272).
    ExpectFigures(header, figures[2], 4,
                  {1,
                   0,
                   2,
                   0,
                   0,
                   3,
                   0,
                   std::sqrt(14.0),
                   5.142857142857142857,
                   0.8874528472602883457,
                   7.969690009882568797,
                   0.8791916407567070290, // gl
                   2,
                   2,
                   2,
                   2,
                   2,
                   2,
                   2,
                   std::sqrt(28.0),
                   28,
                   0,
                   0,
                   std::nullopt});
}

// r1 is reported and is also in ref/. Its standing must be measured against the other two records,
// even though the path given differs from ref/r1.Result.
TEST_F(Figures, StandingLeavesTheRespondentsOwnRecordOutOfTheGroup) {
    // r1 named otherwise than in the group's folder: still its own record.
    const TRun run =
        Run({"--reference=ref", "-o", "out", "./ref/../ref/r1.Result", "new/x.Result"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The first line gives the group's size from all three records, though r1 is compared with
    // only two.
    EXPECT_EQ(run.Err, "milman-report: standing against local group: ref, n = 3 — not norms, a "
                       "small group\n"
                       "milman-report: standing: z, t, sten and ch_below left empty for Ea, Fs: "
                       "no spread in the reference group\n");

    const TRows standing = Csv("out/standing.csv");
    const std::vector<std::string> header = StandingHeader(kNamed);
    // Rows come record by record in input order, r1 then x, each listing every score in
    // ScoreColumnNames order.
    ASSERT_EQ(standing.size(), 2 * kScores + 1);
    EXPECT_EQ(standing[0], header);
    const TRows scores = Csv("out/scores.csv");
    ASSERT_EQ(scores.size(), 3u);
    for (std::size_t r = 0; r < 2 * kScores; ++r) {
        const std::vector<std::string>& row = standing[r + 1];
        // Row r belongs to the record at r / kScores, so r = kScores + 3 is x's fourth score and
        // is read from scores[2].
        const std::vector<std::string>& record = scores[r / kScores + 1];
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(std::vector(row.begin(), row.begin() + 4),
                  std::vector(record.begin(), record.begin() + 4));
        EXPECT_EQ(row[4], analysis::ScoreColumnNames()[r % kScores]);
        // scores.csv has five leading columns: file, code, name, tested and identification.
        EXPECT_EQ(row[5], record[5 + r % kScores]); // after the identification line
        // ref_n is 2 for r1, since it is left out, and 3 for x. With n − 1 = 1 degree of freedom,
        // r1's ch_below uses (2 − 5)/(√2·√(1 + 1/2)) = −√3.
        EXPECT_EQ(row[6], r < kScores ? "2" : "3") << r;
    }
    // r1's first score, 2, against 4 and 6: z = -3/√2; ch_below = 100 F₁(-√3) =
    // 100/6 (Cauchy); normal_t = 50 + 10 Φ⁻¹(1/6).
    ExpectFigures(header, standing[1], 5,
                  {2, 2, 5, std::sqrt(2.0), -3 / std::sqrt(2.0), 50 - 30 / std::sqrt(2.0), 0,
                   40.32578433898298960, 1, 100.0 / 6});
    // x's first score, 4, against 2, 4 and 6: the middle.
    ExpectFigures(header, standing[kScores + 1], 5, {4, 3, 4, 2, 0, 50, 50, 50, 6, 50});
    // Ea: 5 in every record of the group; normal_t 50 + 10 Φ⁻¹(1/8) for x.
    ExpectFigures(header, standing[29], 5,
                  {5, 2, 5, 0, std::nullopt, std::nullopt, 50, 50, std::nullopt, std::nullopt});
    // The pr and normal_t values fit a rank with ties halved: pr = 100(below + equal/2)/n, and
    // normal_t comes from Φ⁻¹((below + equal/2 + 1/2)/(n + 1)). x's Ea, a 4 under three 5s, gives
    // pr 0 and 1/8.
    ExpectFigures(header, standing[kScores + 29], 5,
                  {4, 3, 5, 0, std::nullopt, std::nullopt, 0, 38.49650619623991822, std::nullopt,
                   std::nullopt});

    // The group changes no other table.
    ASSERT_EQ(Run({"-o", "plain", "./ref/../ref/r1.Result", "new/x.Result"}).Status, 0);
    // The scores, summary and figures tables must be byte for byte the same with and without the
    // reference group.
    for (const char* table : {"scores.csv", "summary.csv", "figures.csv"}) {
        EXPECT_EQ(ReadAll(folder / "out" / table), ReadAll(folder / "plain" / table)) << table;
    }
    EXPECT_FALSE(fs::exists(folder / "plain/standing.csv"));
}

// With --codes-only, both tables start with only code and tested.
TEST_F(Figures, CodesOnlyLeavesNamesAndPathsOutOfBothTables) {
    const TRun run = Run({"--codes-only", "--reference=ref", "-o", "out", "new"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> codes = {"code", "tested"};
    for (const auto& [table, header] : {std::pair{"out/figures.csv", FiguresHeader(codes)},
                                        std::pair{"out/standing.csv", StandingHeader(codes)}}) {
        const TRows rows = Csv(table);
        ASSERT_GT(rows.size(), 1u) << table;
        EXPECT_EQ(rows[0], header) << table;
        for (const auto& row : rows) {
            for (const std::string& cell : row) {
                // No cell may hold "Имя", which every name here contains, or "x.Result", x's file
                // name.
                EXPECT_EQ(cell.find("Имя"), std::string::npos) << table << ": " << cell;
                EXPECT_EQ(cell.find("x.Result"), std::string::npos) << table << ": " << cell;
            }
        }
    }
}

// One run asks for every table format and the PDF pages; figures and standing must each appear as
// .csv, .xlsx and .sav.
TEST_F(Figures, BothTablesGoIntoEveryFormatAskedFor) {
    const TRun run =
        Run({"--format=csv,xlsx,sav", "--pdf", "--reference=ref", "-o", "out", "new/x.Result"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(fs::exists(folder / "out/x.pdf"));
    for (const char* stem : {"figures", "standing"}) {
        for (const char* ending : {".csv", ".xlsx", ".sav"}) {
            EXPECT_TRUE(fs::is_regular_file(folder / "out" / (std::string(stem) + ending)))
                << stem << ending;
        }
    }
    // The workbook's one sheet, by its Russian name.
    const toolsupport::TShellRun sheets =
        RunShell("python3 -c 'import sys, zipfile; "
                 "print(zipfile.ZipFile(sys.argv[1]).read(\"xl/workbook.xml\").decode())' " +
                 ShellQuote((folder / "out/standing.xlsx").string()));
    // The sheet name is checked only when python3 could read the workbook; otherwise this part
    // passes silently.
    if (sheets.Status == 0) {
        EXPECT_NE(sheets.Out.find("name=\"Положение в группе\""), std::string::npos) << sheets.Out;
    }
    // GTEST_SKIP ends the test here, after the checks that need no extra program.
    if (!ProgramExists("pspp-convert")) {
        GTEST_SKIP() << "no pspp-convert to read the SPSS files back";
    }
    for (const char* stem : {"figures", "standing"}) {
        const fs::path csv = folder / (std::string(stem) + ".sav.csv");
        const toolsupport::TShellRun convert =
            RunShell("pspp-convert " + ShellQuote((folder / "out" / stem).string() + ".sav") + " " +
                     ShellQuote(csv.string()) + " 2>&1");
        ASSERT_EQ(convert.Status, 0) << convert.Out;
        // pspp-convert writes no byte-order mark, ends lines in LF alone and
        // shows a missing value as a blank; the dates it writes its own way.
        std::string text = "\xEF\xBB\xBF";
        // Rebuilding the program's own CSV form, with the BOM and CRLF line ends, lets ParseCsv
        // read both files alike.
        for (const char c : ReadAll(csv)) {
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        const TRows sav = ParseCsv(text);
        const TRows written = Csv("out/" + std::string(stem) + ".csv");
        ASSERT_EQ(sav.size(), written.size()) << stem;
        EXPECT_EQ(sav[0], written[0]) << stem;
        for (std::size_t r = 1; r < sav.size(); ++r) {
            ASSERT_EQ(sav[r].size(), written[r].size()) << stem;
            // Comparison starts at column 4; the leading identification columns, dates among them,
            // are not compared.
            for (std::size_t j = 4; j < sav[r].size(); ++j) {
                // A value left empty in the CSV reads back from the SPSS file as a single blank.
                const std::string expected = written[r][j].empty() ? " " : written[r][j];
                EXPECT_EQ(sav[r][j], expected) << stem << " " << sav[0][j];
            }
        }
    }
}

// An empty folder and a folder whose only record is broken both count as nothing read: exit 1 and
// nothing written.
TEST_F(Figures, AReferenceFolderWithNothingToReadWritesNothing) {
    fs::create_directories(folder / "empty");
    // The ESC byte in the name must reach standard error as \x1B, and the one-line content is not
    // a record.
    WriteAll(folder / "bad/wrong\x1b.Result", "not a record\r\n");
    struct TCase {
        const char* Folder;
        std::string Err;
    };
    const TCase cases[] = {
        {"empty", "milman-report: --reference empty: no results records (*.Result) read; "
                  "nothing written\n"},
        {"bad", "milman-report: reference group: bad/wrong\\x1B.Result: "},
    };
    for (const TCase& c : cases) {
        const std::string out = std::string("out-") + c.Folder;
        const TRun run = Run({std::string("--reference=") + c.Folder, "-o", out, "new"});
        EXPECT_EQ(run.Status, 1) << c.Folder;
        // rfind(prefix, 0) == 0 checks that Err starts with the case's text; for bad/, the
        // record's own reason follows that text.
        EXPECT_EQ(run.Err.rfind(c.Err, 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find("no results records (*.Result) read; nothing written\n"),
                  std::string::npos)
            << run.Err;
        // Not even the tables of the records in new/ are written.
        EXPECT_TRUE(fs::is_empty(folder / out)) << c.Folder;
    }
}

// Combining --reference with comparing, retesting or reading records from a table is a usage
// error, exit 2.
TEST_F(Figures, ReferenceIsForRunsThatReportRecords) {
    const std::vector<std::string> cases[] = {
        {"--compare", "ref", "new"},
        {"--retest", "ref", "new"},
        {"--records-from=t.csv", "-o", "made"},
    };
    // These are the option names each case's message must quote, index for index with cases.
    const char* modes[] = {"--compare", "--retest", "--records-from"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<std::string> words = cases[i];
        words.insert(words.begin(), "--reference=ref");
        const TRun run = Run(words);
        EXPECT_EQ(run.Status, 2) << modes[i];
        EXPECT_EQ(run.Err, std::string("milman-report: --reference and ") + modes[i] +
                               " cannot be given together\n"
                               "Try 'milman-report --help' for more information.\n");
        // The run is refused before any work, so neither the default Results folder nor -o made is
        // created.
        EXPECT_FALSE(fs::exists(folder / "Results") || fs::exists(folder / "made")) << modes[i];
    }
}

} // namespace
