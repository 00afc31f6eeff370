// The program milman-report run as a user runs it: no display, files compared
// byte for byte with the program's Save, tables read back and checked against
// the records, GIF files decoded by giflib.
#include "analysis/ScoreNames.h"
#include "platform/TextEncoding.h"
#include "profile/Charts.h"
#include "record/Record.h"
#include "report/WindowReport.h"
#include "tests/support/GifDecode.h"
#include "tests/tools/ToolSupport.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using toolsupport::ParseCsv;
using toolsupport::PdfText;
using toolsupport::RandomProfile;
using toolsupport::ReadAll;
using toolsupport::RecordText;
using toolsupport::RunOnTerminal;
using toolsupport::RunTool;
using toolsupport::TerminalLines;
using toolsupport::TRun;
using toolsupport::WriteAll;
using Tool = toolsupport::TToolTest;

// Every file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    // A std::map keeps the relative paths sorted, so two runs' maps compare equal only when they
    // hold the same names with the same bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(folder).string()] = ReadAll(entry.path());
        }
    }
    return files;
}

// These are the four files written for each record and named by its base name: the .An.rtf and
// three GIF charts.
const char* const kEndings[] = {".An.rtf", ".Ож.gif", ".Pa.gif", ".ЭП.gif"};

TEST_F(Tool, ReportsAreByteIdenticalToSave) {
    // Fixed seeds make the random profiles the same on every run.
    std::mt19937 random(7);
    record::TMotivationalProfile unusual = RandomProfile(random);
    using record::ProfilePart;
    using record::TProfilePart;
    // Four scores are pushed to or beyond the edges. Only −1 and 99 are named in the expected
    // message; 0 and 13 are not.
    ProfilePart(unusual, TProfilePart::GeneralIdeal)[0] = 0;
    ProfilePart(unusual, TProfilePart::GeneralReal)[2] = 13;
    ProfilePart(unusual, TProfilePart::WorkIdeal)[6] = -1;
    ProfilePart(unusual, TProfilePart::Emotional)[2] = 99;
    WriteAll(folder / "in/11111.Milman.Result", record::JoinRecordText(record::SampleRecord()));
    // 0x98, the one byte Windows-1251 leaves without a character, in the name.
    std::string unusualText = RecordText(
        "Код: 42  Имя: Эйнштейн, «Альберт» \"A\"  Дата ПФО: 01.01.2020 0:00:00", unusual);
    // The byte goes before the first double quote, inside the name part of the identification
    // line.
    unusualText.insert(unusualText.find('"'), "\x98");
    WriteAll(folder / "in/unusual.Result", unusualText);

    QWidget window;
    // The reference files are made the way the window saves them. Each record's lines are
    // converted from Windows-1251 to UTF-8, its profile is plotted on one shared set of charts,
    // and SaveReport then writes into saved/.
    const profile::TProfileCharts charts = profile::CreateProfileCharts(&window);
    fs::create_directories(folder / "saved");
    for (const char* base : {"11111.Milman", "unusual"}) {
        const record::TLoadedRecord record =
            record::LoadRecordFile((folder / "in" / (std::string(base) + ".Result")).string());
        QStringList shown;
        for (const std::string& line : record.Lines) {
            shown << QString::fromStdString(platform::Cp1251ToUtf8(line));
        }
        profile::PlotProfile(charts, record.Profile, shown[1]);
        profile::ShowCharts(charts);
        report::SaveReport((folder / "saved").string() + "/", record.BaseName, shown, charts);
    }

    const TRun run = RunTool(folder, {"-o", "out", "in/11111.Milman.Result", "in/unusual.Result"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Scores off the charts are named, and the record still counts.
    EXPECT_EQ(run.Err,
              "milman-report: in/unusual.Result: ОД Рб-Ид = -1 (line 15), Фа = 99 (line 19)\n");
    // Nothing goes to standard output; every message goes to standard error.
    EXPECT_EQ(run.Out, "");
    for (const char* base : {"11111.Milman", "unusual"}) {
        for (const char* ending : kEndings) {
            const std::string name = std::string(base) + ending;
            const std::string saved = ReadAll(folder / "saved" / name);
            // Requiring a non-empty saved file keeps the check from passing when both sides are
            // empty.
            ASSERT_FALSE(saved.empty()) << name;
            // Using == inside EXPECT_TRUE reports a mismatch without printing the binary contents.
            EXPECT_TRUE(ReadAll(folder / "out" / name) == saved) << name;
        }
    }
}

TEST_F(Tool, TablesHoldTheParsedFieldsAndTheirSummary) {
    struct TCase {
        std::string Relative; // under in/
        std::string Line1;
        std::string Code, Name, Tested;
    };
    const std::vector<TCase> cases = {
        {"a.Result", "Код: 1  Имя: Иванов И.И.  Дата ПФО: 22.06.2011 10:01:17", "1", "Иванов И.И.",
         "2011-06-22 10:01:17"},
        {"b.Result", "Код: 2  Имя: Smith, \"Jo\"  Дата ПФО: 01.02.2003 9:05:06", "2",
         "Smith, \"Jo\"", "2003-02-01 09:05:06"},
        {"c.Result", "no identification here, at all", "", "", ""},
        {"sub/a.Result", "Код: 4  Имя:   Дата ПФО: 31.12.1999 23:59:59", "4", "",
         "1999-12-31 23:59:59"},
        // The code and name are read though the date is not.
        {"sub/deeper/z.Result", "Код: 5  Имя: Ёлкин  Дата ПФО: 5.5.2005 5:05:05", "5", "Ёлкин", ""},
        {"z.Result", "", "", "", ""},
    };
    // In name order of their relative paths, which is the order of `cases`.
    std::mt19937 random(2026);
    std::vector<record::TMotivationalProfile> profiles;
    for (const TCase& c : cases) {
        profiles.push_back(RandomProfile(random));
        WriteAll(folder / "in" / c.Relative, RecordText(c.Line1, profiles.back()));
    }
    // A file without the record ending is passed over in this run, with no row and no message.
    WriteAll(folder / "in/notes.txt", "not a record");

    // With -j 2, the messages and rows still come in name order.
    const TRun run = RunTool(folder, {"-j", "2", "-o", "out", "in"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // A line 1 not read in full is told once, naming the file; its record
    // still counts.
    const std::string notTheShape = "\" is not \"Код: …  Имя: …  Дата ПФО: …\"\n";
    EXPECT_EQ(run.Err, "milman-report: in/c.Result: identification line \"no identification "
                       "here, at all" +
                           notTheShape +
                           "milman-report: in/sub/deeper/z.Result: test date \"5.5.2005 "
                           "5:05:05\" is not in the form DD.MM.YYYY hh:mm:ss\n"
                           "milman-report: in/z.Result: identification line \"" +
                           notTheShape);

    const auto scores = ParseCsv(ReadAll(folder / "out/scores.csv"));
    // There is one row per .Result file plus the header. notes.txt adds none, and c and z still
    // count though their identification fails.
    ASSERT_EQ(scores.size(), cases.size() + 1);
    std::vector<std::string> header = {"file", "code", "name", "tested", "identification"};
    const auto& names = analysis::ScoreColumnNames();
    header.insert(header.end(), names.begin(), names.end());
    EXPECT_EQ(scores[0], header);
    for (std::size_t r = 0; r < cases.size(); ++r) {
        const std::vector<std::string>& row = scores[r + 1];
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[0], "in/" + cases[r].Relative);
        EXPECT_EQ(row[1], cases[r].Code);
        EXPECT_EQ(row[2], cases[r].Name);
        EXPECT_EQ(row[3], cases[r].Tested);
        EXPECT_EQ(row[4], cases[r].Line1);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Each score is written as a plain integer, exactly as std::to_string prints it.
            EXPECT_EQ(row[5 + i], std::to_string(profiles[r][i])) << names[i];
        }
        // The report files sit at the record's path below out/ with .Result removed:
        // sub/deeper/z.Result gives out/sub/deeper/z.An.rtf and its charts.
        const std::string stem =
            cases[r].Relative.substr(0, cases[r].Relative.size() - std::string(".Result").size());
        for (const char* ending : kEndings) {
            EXPECT_TRUE(fs::is_regular_file(folder / "out" / (stem + ending))) << stem << ending;
        }
    }

    const auto summary = ParseCsv(ReadAll(folder / "out/summary.csv"));
    ASSERT_EQ(summary.size(), names.size() + 1);
    EXPECT_EQ(summary[0],
              (std::vector<std::string>{"score", "n", "mean", "sd", "min", "median", "max"}));
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<double> values;
        values.reserve(profiles.size());
        for (const auto& p : profiles) {
            values.push_back(p[i]);
        }
        std::sort(values.begin(), values.end());
        // With six records, once sorted, the median is the mean of values[2] and values[3], and
        // the SD divides by n − 1.
        const auto n = static_cast<double>(values.size());
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
        double squares = 0.0;
        for (double v : values) {
            squares += (v - mean) * (v - mean);
        }
        const std::vector<std::string>& row = summary[i + 1];
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], names[i]);
        EXPECT_EQ(row[1], "6");
        EXPECT_NEAR(std::stod(row[2]), mean, 1e-12) << names[i];
        EXPECT_NEAR(std::stod(row[3]), std::sqrt(squares / (n - 1)), 1e-12) << names[i];
        // Min and max are compared exactly because scores are integers, and the median of two
        // integers is at most a half.
        EXPECT_EQ(std::stod(row[4]), values.front()) << names[i];
        EXPECT_EQ(std::stod(row[5]), (values[2] + values[3]) / 2) << names[i];
        EXPECT_EQ(std::stod(row[6]), values.back()) << names[i];
    }
}

TEST_F(Tool, BadRecordsAreLeftOutEachWithItsMessage) {
    std::mt19937 random(3);
    const std::string good =
        RecordText("Код: 1  Имя: A  Дата ПФО: 01.01.2001 1:01:01", RandomProfile(random));
    // badField differs from good in one byte of the value after the third scale label, which stops
    // that field from being an integer.
    std::string badField = good;
    badField.replace(badField.find(record::ScaleLabels()[2]) + 7, 1, "x");
    WriteAll(folder / "in/a.Result", good);
    WriteAll(folder / "in/b.Result", badField);
    WriteAll(folder / "in/c.Result", "only\r\nthree\r\nlines\r\n");
    WriteAll(folder / "in/d.Result", good);
    // e.Result is a folder, so it is searched, not read. The terminal summary counts it neither as
    // left out nor as skipped: the 4 left out are missing, b, c and f.
    fs::create_directories(folder / "in/e.Result"); // a folder: not a record, skipped
    WriteAll(folder / "in/f.Result", platform::Cp1251ToUtf8(good)); // saved as UTF-8

    const TRun run = RunTool(folder, {"-o", "out", "in", "missing.Result"});
    // The run exits 1 because records were left out, though a and d are still written.
    EXPECT_EQ(run.Status, 1);
    // The inputs refused first, then the records in input order.
    const std::string badText =
        platform::Cp1251ToUtf8(badField.substr(badField.find(record::ScaleLabels()[2]) + 5, 3));
    // The message quotes the bad field converted to UTF-8; a, d and the folder e produce no line.
    EXPECT_EQ(run.Err,
              "milman-report: missing.Result: No such file or directory\n"
              "milman-report: in/b.Result: line 11, columns 6–8: '" +
                  badText +
                  "' is not a valid integer value\n"
                  "milman-report: in/c.Result: not a results record: the file has 3 lines, a "
                  "results record has 19\n"
                  "milman-report: in/f.Result: not a results record: the file is UTF-8 text; "
                  "results records are Windows-1251\n");

    const auto scores = ParseCsv(ReadAll(folder / "out/scores.csv"));
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[1][0], "in/a.Result");
    EXPECT_EQ(scores[2][0], "in/d.Result");
    EXPECT_TRUE(fs::exists(folder / "out/d.An.rtf"));
    for (const char* left : {"b", "c", "f"}) {
        EXPECT_FALSE(fs::exists(folder / "out" / (std::string(left) + ".An.rtf"))) << left;
    }
    // Fs's summary row shows n = 2, so only a and d enter the statistics; the \r\n before it shows
    // rows end in CRLF.
    EXPECT_NE(ReadAll(folder / "out/summary.csv").find("\r\nFs,2,"), std::string::npos);

    // On a terminal the same lines, and the summary after them.
    const TRun shown = RunOnTerminal(folder, {"-o", "out2", "in", "missing.Result"});
    EXPECT_EQ(shown.Status, 1);
    std::vector<std::string> lines = TerminalLines(shown.Out);
    ASSERT_GE(lines.size(), 2u) << shown.Out;
    EXPECT_EQ(lines.back(), "milman-report: 2 records written, 4 left out, 0 files skipped");
    lines.pop_back();
    // With the last two lines removed, what remains must match the piped run's standard error line
    // for line.
    lines.pop_back(); // the progress line
    std::string messages;
    for (const std::string& line : lines) {
        messages += line + "\n";
    }
    EXPECT_EQ(messages, run.Err);
}

TEST_F(Tool, OutputIsTheSameWhateverTheNumberOfJobs) {
    std::mt19937 random(11);
    for (int i = 0; i < 9; ++i) {
        // Every third record goes in sub/, so the input spans two folders.
        const std::string name = (i % 3 == 0 ? "sub/r" : "r") + std::to_string(i) + ".Result";
        WriteAll(folder / "in" / name,
                 RecordText("Код: " + std::to_string(i) + "  Имя: N  Дата ПФО: 01.01.2001 1:01:01",
                            RandomProfile(random)));
    }
    // r5 is at the top level, so this overwrites the record just written, leaving eight good
    // records and one left out.
    WriteAll(folder / "in/r5.Result", "broken");
    std::map<std::string, std::string> first;
    std::string firstErr;
    // Each run writes to its own folder; the first run's files and messages become the standard
    // the later runs must match.
    for (const char* jobs : {"1", "2", "3"}) {
        const std::string out = std::string("out") + jobs;
        const TRun run = RunTool(folder, {"-j", jobs, "-o", out, "in"});
        EXPECT_EQ(run.Status, 1) << run.Err;
        const auto files = FolderFiles(folder / out);
        // Four per record, the scores, summary and figures tables, three group charts.
        EXPECT_EQ(files.size(), 8 * 4 + 3 + 3u);
        if (first.empty()) {
            first = files;
            firstErr = run.Err;
        } else {
            // Files are compared by path and bytes, and messages in order, so neither may depend
            // on the number of jobs.
            EXPECT_TRUE(files == first) << "-j " << jobs;
            EXPECT_EQ(run.Err, firstErr) << "-j " << jobs;
        }
    }
}

// Drawing must work with no display, with a display that does not exist, and with the X11 platform
// forced on. Each run must exit 0 with nothing on standard error.
TEST_F(Tool, DrawsOffscreenWhateverTheDisplaySettings) {
    WriteAll(folder / "a.Result", record::JoinRecordText(record::SampleRecord()));
    // No display at all; a display that does not exist; a platform that would need one.
    const std::vector<std::vector<std::string>> environments = {
        {}, {"DISPLAY=:4711"}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4711"}};
    for (const auto& environment : environments) {
        const TRun run = RunTool(folder, {"-o", "out", "a.Result"}, environment);
        EXPECT_EQ(run.Status, 0) << ::testing::PrintToString(environment) << run.Err;
        EXPECT_EQ(run.Err, "") << ::testing::PrintToString(environment);
    }
}

TEST_F(Tool, GroupProfileIsDrawnAsForOneRespondentWithTheMeans) {
    std::mt19937 random(5);
    const record::TMotivationalProfile a = RandomProfile(random);
    record::TMotivationalProfile b{};
    record::TMotivationalProfile mean{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        // b moves every third score by +2, and the others by −2 where the score is at least 2 and
        // by 0 otherwise, so (a + b) / 2 is whole. For example, a = 1 at i = 1 stays 1, with mean
        // 1.
        b[i] = a[i] + (i % 3 == 0 ? 2 : -2 * (a[i] >= 2)); // means stay whole numbers
        mean[i] = (a[i] + b[i]) / 2;
        ASSERT_EQ(mean[i] * 2, a[i] + b[i]);
    }
    WriteAll(folder / "group/a.Result",
             RecordText("Код: 1  Имя: A  Дата ПФО: 01.01.2001 1:01:01", a));
    WriteAll(folder / "group/b.Result",
             RecordText("Код: 2  Имя: B  Дата ПФО: 01.01.2001 1:01:01", b));
    // One respondent whose identification line reads as the group's foot line.
    WriteAll(folder / "one/mean.Result", RecordText("Средние баллы группы, n = 2", mean));

    const TRun group = RunTool(folder, {"-o", "out1", "group"});
    ASSERT_EQ(group.Status, 0) << group.Err;
    const TRun one = RunTool(folder, {"-o", "out2", "one/mean.Result"});
    ASSERT_EQ(one.Status, 0) << one.Err;
    // Byte equality shows the group charts are the mean profile drawn as for one respondent. The
    // decode adds that each is a single valid GIF image wider than 500 pixels.
    for (const char* ending : {".Ож.gif", ".Pa.gif", ".ЭП.gif"}) {
        const std::string picture = ReadAll(folder / "out1" / (std::string("group") + ending));
        EXPECT_TRUE(picture == ReadAll(folder / "out2" / (std::string("mean") + ending))) << ending;
        const giftest::TDecoded decoded =
            giftest::DecodeGif(giftest::Bytes(picture.begin(), picture.end()));
        EXPECT_TRUE(decoded.Ok) << ending;
        EXPECT_EQ(decoded.ImageCount, 1) << ending;
        EXPECT_GT(decoded.Width, 500) << ending;
    }
}

// a/x and b/x both claim base name x, and c/group claims the name of the group files; b/x and
// c/group are refused.
TEST_F(Tool, DuplicateReportNamesAreRefusedAndNothingIsOverwritten) {
    std::mt19937 random(9);
    const std::string first =
        RecordText("Код: 1  Имя: First  Дата ПФО: 01.01.2001 1:01:01", RandomProfile(random));
    WriteAll(folder / "a/x.Result", first);
    WriteAll(folder / "b/x.Result", RecordText("Код: 2  Имя: Second  Дата ПФО: 01.01.2001 1:01:01",
                                               RandomProfile(random)));
    WriteAll(folder / "c/group.Result", first);

    const TRun run = RunTool(folder, {"-o", "out", "a/x.Result", "b/x.Result", "c/group.Result"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("b/x.Result: refused: a/x.Result already takes the report name x"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("c/group.Result: refused"), std::string::npos) << run.Err;
    // out/x.An.rtf holds a/x.Result's bytes and not b's, so the first record keeps the name and
    // nothing overwrites it.
    EXPECT_EQ(ReadAll(folder / "out/x.An.rtf"), first);
    const auto scores = ParseCsv(ReadAll(folder / "out/scores.csv"));
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[1][0], "a/x.Result");
    EXPECT_FALSE(fs::exists(folder / "out/group.An.rtf"));
}

// A folder with no .Result file in any subfolder gives exit 1 with one message, and no group chart
// is drawn.
TEST_F(Tool, NoRecordsFound) {
    fs::create_directories(folder / "empty/sub");
    WriteAll(folder / "empty/sub/readme.txt", "nothing here");
    const TRun run = RunTool(folder, {"-o", "out", "empty"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "milman-report: no results records (*.Result) found\n");
    EXPECT_FALSE(fs::exists(folder / "out/group.Ож.gif"));
}

TEST_F(Tool, AnUnusableOutputFolderFailsAtOnceNamingIt) {
    WriteAll(folder / "a.Result", record::JoinRecordText(record::SampleRecord()));
    WriteAll(folder / "file", "a file where the output folder should be");
    // Neither a regular file nor a path below one can serve as the output folder.
    for (const char* output : {"file", "file/sub"}) {
        const TRun run = RunTool(folder, {"-o", output, "a.Result"});
        EXPECT_EQ(run.Status, 1) << output;
        EXPECT_EQ(run.Err.rfind(
                      std::string("milman-report: Cannot use output folder ") + output + ": ", 0),
                  0u)
            << run.Err;
        // Exactly one line is written; no further message follows the one naming the output
        // folder.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    }
    // The file in the way is left as it was.
    EXPECT_EQ(ReadAll(folder / "file"), "a file where the output folder should be");
}

TEST_F(Tool, UsageHelpAndVersion) {
    // No input, -j 0, an unknown option and -o without its value are each usage errors: exit 2, a
    // hint on standard error, and nothing on standard output.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {"-j", "0", "x"}, {"--bogus", "x"}, {"x", "-o"}}) {
        const TRun run = RunTool(folder, words);
        EXPECT_EQ(run.Status, 2) << ::testing::PrintToString(words);
        EXPECT_NE(run.Err.find("Try 'milman-report --help' for more information.\n"),
                  std::string::npos)
            << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    const TRun help = RunTool(folder, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: milman-report [OPTION]... INPUT...\n", 0), 0u) << help.Out;
    const TRun version = RunTool(folder, {"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("milman-report (Milman) ", 0), 0u) << version.Out;
    // None of these runs creates the default Results folder.
    EXPECT_FALSE(fs::exists(folder / "Results"));
}

TEST_F(Tool, ProgressLineAndSummaryOnlyOnATerminalAndNotWhenQuiet) {
    std::mt19937 random(1);
    for (int i = 0; i < 3; ++i) {
        WriteAll(folder / "in" / ("r" + std::to_string(i) + ".Result"),
                 RecordText("Код: 1  Имя: A  Дата ПФО: 01.01.2001 1:01:01", RandomProfile(random)));
    }
    const TRun shown = RunOnTerminal(folder, {"-o", "out", "in"});
    EXPECT_EQ(shown.Status, 0) << shown.Out;
    const std::vector<std::string> lines = TerminalLines(shown.Out);
    // Read as lines, the terminal output holds two: the final progress line with 0:00 left, and
    // the summary.
    ASSERT_EQ(lines.size(), 2u) << shown.Out;
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(milman-report: 3/3 records, [0-9.]+ records/s, 0:00 left)")))
        << lines[0];
    EXPECT_EQ(lines[1], "milman-report: 3 records written, 0 left out, 0 files skipped");

    // --quiet leaves the terminal silent but still writes the reports.
    const TRun quiet = RunOnTerminal(folder, {"--quiet", "-o", "out", "in"});
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Out, "");
    EXPECT_TRUE(fs::exists(folder / "out/r2.An.rtf"));
    // Default output folder: Results/ in the current folder.
    const TRun piped = RunTool(folder, {"in"});
    EXPECT_EQ(piped.Status, 0);
    EXPECT_EQ(piped.Err, "");
    EXPECT_TRUE(fs::exists(folder / "Results/r2.An.rtf"));
}

// Records come as ".result" and ".RESULT" too; a folder's records are found in
// every spelling and named without their ending, and the files passed over are
// counted, not lost without a word.
TEST_F(Tool, FolderScanTakesTheRecordEndingInAnyCaseAndCountsWhatItSkips) {
    std::mt19937 random(23);
    std::vector<record::TMotivationalProfile> profiles;
    for (const char* name : {"a.Result", "b.result", "c.RESULT"}) {
        profiles.push_back(RandomProfile(random));
        WriteAll(folder / "in" / name,
                 RecordText("Код: 1  Имя: A  Дата ПФО: 01.01.2001 1:01:01", profiles.back()));
    }
    WriteAll(folder / "in/notes.txt", "not a record");
    // A name that is only the ending has no base name and is skipped.
    WriteAll(folder / "in/sub/.Result", "a name that is only the ending");
    // mkfifo makes an entry that matches the ending but is not a regular file; it must be named on
    // standard error and skipped, not opened.
    ASSERT_EQ(::mkfifo((folder / "in/d.Result").c_str(), 0600), 0); // named as one, not a file

    const TRun run = RunOnTerminal(folder, {"-o", "out", "in"});
    EXPECT_EQ(run.Status, 0) << run.Out;
    const std::vector<std::string> lines = TerminalLines(run.Out);
    ASSERT_FALSE(lines.empty());
    // The 3 skipped files are notes.txt, sub/.Result and the FIFO.
    EXPECT_EQ(lines.back(), "milman-report: 3 records written, 0 left out, 3 files skipped")
        << run.Out;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "milman-report: in/d.Result: not a regular file but a FIFO"),
              lines.end())
        << run.Out;
    for (const char* base : {"a", "b", "c"}) {
        for (const char* ending : kEndings) {
            EXPECT_TRUE(fs::is_regular_file(folder / "out" / (std::string(base) + ending)))
                << base << ending;
        }
    }
    // Rows stay in name order whatever the case of each ending.
    const auto scores = ParseCsv(ReadAll(folder / "out/scores.csv"));
    ASSERT_EQ(scores.size(), 4u);
    EXPECT_EQ(scores[1][0], "in/a.Result");
    EXPECT_EQ(scores[2][0], "in/b.result");
    EXPECT_EQ(scores[3][0], "in/c.RESULT");
    const auto summary = ParseCsv(ReadAll(folder / "out/summary.csv"));
    ASSERT_EQ(summary.size(), record::kProfileSize + 1u);
    for (std::size_t i = 1; i < summary.size(); ++i) {
        EXPECT_EQ(summary[i][1], "3") << summary[i][0];
    }

    // A record named on the command line takes its base name the same way.
    const TRun named = RunTool(folder, {"-o", "named", "in/c.RESULT"});
    EXPECT_EQ(named.Status, 0) << named.Err;
    EXPECT_EQ(named.Err, "");
    // The .An.rtf is the record's own bytes, named c without .RESULT.
    EXPECT_EQ(ReadAll(folder / "named/c.An.rtf"), ReadAll(folder / "in/c.RESULT"));
}

TEST_F(Tool, PdfWritesTheReportPageOfEachRecordAndOfTheGroup) {
    // pdftotext is needed to read the pages back, so the test is skipped without it.
    if (!toolsupport::ProgramExists("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    WriteAll(folder / "in/11111.Milman.Result", record::JoinRecordText(record::SampleRecord()));
    WriteAll(folder / "in/sub/other.Result",
             RecordText("Код: 42  Имя: Эйнштейн А.  Дата ПФО: 01.01.2020 0:00:00",
                        record::TMotivationalProfile{}));

    // Without --pdf, no page is written for a record or for the group.
    const TRun plain = RunTool(folder, {"-o", "plain", "in"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_FALSE(fs::exists(folder / "plain/11111.Milman.pdf"));
    EXPECT_FALSE(fs::exists(folder / "plain/group.pdf"));

    const TRun run = RunTool(folder, {"--pdf", "-o", "out", "in"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string sample = PdfText(folder / "out/11111.Milman.pdf");
    EXPECT_NE(sample.find("Код: 11111"), std::string::npos) << sample;
    // Pages follow the subfolder layout of the records, and each page shows the record's input
    // path.
    const std::string other = PdfText(folder / "out/sub/other.pdf");
    EXPECT_NE(other.find("Эйнштейн А."), std::string::npos) << other;
    EXPECT_NE(other.find("in/sub/other.Result"), std::string::npos) << other;
    // The group page: the mean profile and the summary's rows, named as the
    // record's page names the scales.
    const std::string group = PdfText(folder / "out/group.pdf");
    EXPECT_NE(group.find("n = 2"), std::string::npos) << group;
    for (const char* row : {"Шкала", "Медиана", "Ож ид. П", "Ра реал. ОД", "Ф-С"}) {
        EXPECT_NE(group.find(row), std::string::npos) << row;
    }
    // find and rfind give the same position only when there is at most one form feed, which
    // pdftotext writes after each page.
    EXPECT_EQ(group.find('\f'), group.rfind('\f')) << "one page";
}

TEST_F(Tool, ARecordWhosePdfCannotBeWrittenIsLeftOutWhole) {
    WriteAll(folder / "in/a.Result", record::JoinRecordText(record::SampleRecord()));
    WriteAll(folder / "in/b.Result", record::JoinRecordText(record::SampleRecord()));
    // A folder at b's PDF name makes writing that page fail.
    fs::create_directories(folder / "out/b.pdf"); // a folder where b's page goes

    const TRun run = RunTool(folder, {"--pdf", "-j", "2", "-o", "out", "in"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("Cannot create file out/b.pdf: Is a directory"), std::string::npos)
        << run.Err;
    // b's failure takes all of b's files with it, while a keeps its four files and its page.
    for (const char* ending : kEndings) {
        EXPECT_TRUE(fs::exists(folder / (std::string("out/a") + ending))) << ending;
        EXPECT_FALSE(fs::exists(folder / (std::string("out/b") + ending))) << ending;
    }
    EXPECT_TRUE(fs::exists(folder / "out/a.pdf"));
    const std::string scores = ReadAll(folder / "out/scores.csv");
    EXPECT_NE(scores.find("in/a.Result"), std::string::npos);
    // b gives no row in scores.csv either.
    EXPECT_EQ(scores.find("in/b.Result"), std::string::npos);
    // Nothing of b's unit is left behind: only the folder that was there.
    for (const auto& entry : fs::directory_iterator(folder / "out")) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

} // namespace
