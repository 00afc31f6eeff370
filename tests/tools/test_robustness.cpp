// milman-report under what a real run meets: signals, a killed earlier run,
// folders it may not read, special files, the open-file limit, a huge -j, a
// closed standard error, file names in other encodings, and a run that finds
// nothing.
#include "platform/TextEncoding.h"
#include "tests/tools/ToolSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using toolsupport::ParseCsv;
using toolsupport::RandomProfile;
using toolsupport::ReadAll;
using toolsupport::RecordText;
using toolsupport::RunShell;
using toolsupport::RunTool;
using toolsupport::ShellQuote;
using toolsupport::TRun;
using toolsupport::TShellRun;
using toolsupport::WriteAll;
using Robustness = toolsupport::TToolTest;

const std::string kTool = MILMAN_REPORT_PATH;

// `count` records named r0000.Result ... in `folder`.
void WriteRecords(const fs::path& folder, int count) {
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "r%04d.Result", i);
        WriteAll(folder / name,
                 RecordText("Код: " + std::to_string(i) + "  Имя: R  Дата ПФО: 01.01.2001 1:01:01",
                            RandomProfile(random)));
    }
}

// The hidden files below `folder`: temporaries and journals left behind.
std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().front() == '.') {
            names.push_back(entry.path().string());
        }
    }
    return names;
}

// Runs the tool in `folder` through bash, with `setup` before it (a limit, a
// change of user) and the arguments as given.
TShellRun Shell(const fs::path& folder, const std::string& setup, const std::string& arguments) {
    return RunShell("bash -c " + ShellQuote("cd " + ShellQuote(folder.string()) + " && " + setup +
                                            " env QT_QPA_PLATFORM=offscreen " + ShellQuote(kTool) +
                                            " " + arguments));
}

} // namespace

TEST_F(Robustness, ASignalOrAKillMidRunLeavesNoTemporaryOnceTheNextRunIsDone) {
    WriteRecords(folder / "in", 200);
    for (const char* signal : {"TERM", "INT", "HUP", "KILL"}) {
        // Wait until the run is putting reports in place, then interrupt it.
        // Job control on: a background job of a script would ignore SIGINT.
        const TShellRun run = RunShell("cd " + ShellQuote(folder.string()) +
                                       " && rm -f out/r0020.An.rtf && bash -c " +
                                       ShellQuote("set -m; QT_QPA_PLATFORM=offscreen " +
                                                  ShellQuote(kTool) + " -j 2 -o out in & pid=$!; " +
                                                  "while [ ! -e out/r0020.An.rtf ] && kill -0 $pid "
                                                  "2>/dev/null; do sleep 0.005; done; " +
                                                  "kill -" + signal + " $pid; wait $pid; echo $?"));
        EXPECT_NE(run.Out, "0\n") << signal << ": the run ended before the signal";
        if (std::string(signal) != "KILL") {
            EXPECT_EQ(Hidden(folder / "out"), std::vector<std::string>{}) << signal;
        }
        const TRun next = RunTool(folder, {"-o", "out", "in"});
        EXPECT_EQ(next.Status, 0) << signal << ": " << next.Err;
        EXPECT_EQ(Hidden(folder / "out"), std::vector<std::string>{}) << signal;
        EXPECT_EQ(ParseCsv(ReadAll(folder / "out/scores.csv")).size(), 201u) << signal;
    }
}

TEST_F(Robustness, EveryUnreadableFolderIsNamedAndTheOthersAreStillRead) {
    std::mt19937 random(3);
    for (const char* path :
         {"in/a/x.Result", "in/b/y.Result", "in/b/deep/z.Result", "in/c/w.Result"}) {
        WriteAll(folder / path,
                 RecordText("Код: 1  Имя: A  Дата ПФО: 01.01.2001 1:01:01", RandomProfile(random)));
    }
    fs::permissions(folder / "in/b", fs::perms::none);
    fs::permissions(folder, fs::perms::all); // for the user who runs it
    // The test user may be root, whom no permission stops: the tool then runs
    // as nobody.
    const std::string asUser =
        ::geteuid() == 0 ? "chmod -R a+rwX in 2>/dev/null; chmod 000 in/b; mkdir -p out && "
                           "chmod 777 out && setpriv --reuid=65534 --regid=65534 --clear-groups"
                         : "";
    const TShellRun run = Shell(folder, asUser, "-o out in 2>&1; echo status $?");
    fs::permissions(folder / "in/b", fs::perms::all);
    EXPECT_NE(run.Out.find("milman-report: in/b: Permission denied\n"), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("status 1"), std::string::npos) << run.Out;
    const auto scores = ParseCsv(ReadAll(folder / "out/scores.csv"));
    ASSERT_EQ(scores.size(), 3u) << run.Out;
    EXPECT_EQ(scores[1][0], "in/a/x.Result");
    EXPECT_EQ(scores[2][0], "in/c/w.Result");
}

TEST_F(Robustness, FilesNamedAsRecordsThatAreNoneAreNamedAndSkipped) {
    WriteRecords(folder / "in", 1);
    ASSERT_EQ(::mkfifo((folder / "in/pipe.Result").c_str(), 0600), 0);
    fs::create_symlink("nowhere.Result", folder / "in/gone.Result");
    fs::create_symlink("loop.Result", folder / "in/loop.Result");
    const TRun run = RunTool(folder, {"-o", "out", "in"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "milman-report: in/gone.Result: a link to nothing\n"
                       "milman-report: in/loop.Result: Too many levels of symbolic links\n"
                       "milman-report: in/pipe.Result: not a regular file but a FIFO\n");
    EXPECT_TRUE(fs::exists(folder / "out/r0000.An.rtf"));
}

TEST_F(Robustness, NoRecordIsLostToTheOpenFileLimitOrAClosedStandardError) {
    WriteRecords(folder / "in", 300);
    // Many jobs under the common limit of open files.
    const TShellRun limited = Shell(folder, "ulimit -Sn 1024 &&", "-j 64 -o out in 2>&1; echo $?");
    cpu_set_t cpus;
    ASSERT_EQ(::sched_getaffinity(0, sizeof cpus, &cpus), 0);
    const int cores = CPU_COUNT(&cpus);
    const std::string note = "milman-report: using " + std::to_string(2 * cores) +
                             " jobs instead of 64, twice the " + std::to_string(cores) +
                             " processor" + (cores == 1 ? "" : "s") + "\n";
    EXPECT_EQ(limited.Out, (2 * cores < 64 ? note : "") + "0\n");
    EXPECT_EQ(ParseCsv(ReadAll(folder / "out/scores.csv")).size(), 301u);

    // A reader of standard error that goes away after the first line; the
    // bad records keep the tool writing messages long after.
    for (int i = 0; i < 200; ++i) {
        WriteAll(folder / "in" / ("bad" + std::to_string(i) + ".Result"), "not a record");
    }
    fs::remove_all(folder / "out");
    const TShellRun closed = Shell(folder, "", "-o out in 2> >(head -n 1 >/dev/null); echo $?");
    EXPECT_EQ(closed.Out, "1\n");
    EXPECT_EQ(ParseCsv(ReadAll(folder / "out/scores.csv")).size(), 301u);
}

TEST_F(Robustness, ARunThatReadsNoRecordLeavesTheEarlierTablesAsTheyWere) {
    WriteRecords(folder / "in", 2);
    ASSERT_EQ(RunTool(folder, {"-o", "out", "in"}).Status, 0);
    const std::string scores = ReadAll(folder / "out/scores.csv");
    const std::string summary = ReadAll(folder / "out/summary.csv");
    fs::create_directories(folder / "empty");
    for (const char* input : {"empty", "misspelt"}) {
        EXPECT_EQ(RunTool(folder, {"-o", "out", input}).Status, 1) << input;
        EXPECT_EQ(ReadAll(folder / "out/scores.csv"), scores) << input;
        EXPECT_EQ(ReadAll(folder / "out/summary.csv"), summary) << input;
    }
}

TEST_F(Robustness, AFileNameInAnotherEncodingIsEscapedInTheTables) {
    std::mt19937 random(5);
    const std::string name = "caf\xE9.Result"; // Latin-1, not UTF-8
    WriteAll(folder / "in" / name,
             RecordText("Код: 1  Имя: A  Дата ПФО: 01.01.2001 1:01:01", RandomProfile(random)));
    const TRun run = RunTool(folder, {"-o", "out", "in"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::string table = ReadAll(folder / "out/scores.csv");
    EXPECT_EQ(platform::EscapeInvalidUtf8(table), table) << "the table is valid UTF-8";
    const auto rows = ParseCsv(table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "in/caf\\xE9.Result");
}

// A results folder received as an archive may hold journals planted to remove
// or replace files elsewhere. The run writes its reports, touches nothing the
// journals name, and names each journal, its name's control characters
// escaped.
TEST_F(Robustness, APlantedJournalInAnUnpackedFolderIsNamedAndNotObeyed) {
    WriteRecords(folder / "in", 2);
    WriteAll(folder / "victim/thesis.txt", "thesis");
    WriteAll(folder / "victim/config", "config");
    WriteAll(folder / "packed/out/payload", "payload");
    const std::string victim = (folder / "victim").string();
    const std::string out = (folder / "out").string();
    // As earlier versions wrote journals: full paths, NUL after each field.
    using namespace std::string_literals;
    WriteAll(folder / "packed/out/.milman-set.\x1b]0;owned\x07",
             "milman-set 1\0T\0"s + victim + "/thesis.txt\0"s + victim + "/x\0"s);
    WriteAll(folder / "packed/out/.milman-set.Mv0002",
             "milman-set 1\0T\0"s + out + "/payload\0"s + victim + "/config\0C\0"s + "7\0"s);
    ASSERT_EQ(RunShell("cd " + ShellQuote(folder.string()) +
                       " && chmod 600 packed/out/.milman-set.* && tar -C packed -cf - out | tar "
                       "-xf -")
                  .Status,
              0);

    const TShellRun run = Shell(folder, "", "-q -o out in 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Out;
    // In the order the folder lists them.
    const std::string first = "milman-report: Journal out/.milman-set.Mv0002 is left alone: it "
                              "was written by another version of this program\n";
    const std::string second = "milman-report: Journal out/.milman-set.\\x1B]0;owned\\x07 is left "
                               "alone: it was written by another version of this program\n";
    EXPECT_TRUE(run.Out == first + second || run.Out == second + first) << run.Out;
    EXPECT_EQ(ReadAll(folder / "victim/thesis.txt"), "thesis");
    EXPECT_EQ(ReadAll(folder / "victim/config"), "config");
    EXPECT_EQ(ReadAll(folder / "out/payload"), "payload");
    EXPECT_TRUE(fs::exists(folder / "out/r0001.An.rtf"));
}
