// A unit of files interrupted at each step of its writing: by a terminating
// signal, by SIGKILL (through the write seams), and what the next writer into
// the folder makes of it.
#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/SetJournal.h"
#include "platform/WriteFaults.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;
using seams::TStep;

namespace {

const std::vector<std::string> kUnit = {"r.An.rtf", "r.Ож.gif", "r.Pa.gif", "r.ЭП.gif"};

void WriteUnit(const fs::path& folder, const std::string& text) {
    TAtomicFileSet set;
    for (const std::string& name : kUnit) {
        set.Add((folder / name).string(), [&](TStream& s) {
            std::string content = text;
            content.append(" ").append(name);
            s.WriteBuffer(content.data(), content.size());
        });
    }
    set.Commit();
}

// "old" or "new" when every file of the unit holds that text, else "mixed".
std::string UnitState(const fs::path& folder) {
    std::set<std::string> texts;
    for (const std::string& name : kUnit) {
        const std::string content = testsupport::ReadAll(folder / name);
        texts.insert(content.substr(0, content.find(' ')));
    }
    return texts.size() == 1 ? *texts.begin() : "mixed";
}

// The hidden entries of the folder: temporaries and journals.
std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') {
            names.push_back(name);
        }
    }
    return names;
}

// Write faults that run `action` at the n-th time `step` is reached.
TWriteFaults AtNthStep(TStep step, int n, void (*action)()) {
    TWriteFaults faults;
    faults.AtStep = [step, n, action, count = 0](TStep reached, const std::string&) mutable {
        if (reached == step && ++count == n) {
            action();
        }
    };
    return faults;
}

} // namespace

TEST(Interruptions, SigkillAtAnyStepLeavesTheUnitWhollyOldOrNewOnceTheFolderIsWrittenAgain) {
    struct TCase {
        TStep Step;
        int Occurrence;
        const char* Before; // the unit right after the kill
        const char* After;  // once the next write into the folder has run
    };
    const TCase cases[] = {
        {TStep::TemporaryCreated, 1, "old", "old"}, {TStep::TemporaryCreated, 4, "old", "old"},
        {TStep::Sealed, 1, "old", "new"},           {TStep::Renamed, 1, "mixed", "new"},
        {TStep::Renamed, 3, "mixed", "new"},        {TStep::Committed, 1, "new", "new"},
    };
    for (const TCase& c : cases) {
        const testsupport::TTempFolder dir;
        WriteUnit(dir.Path(), "old");
        // Looks like a temporary, but no journal names it: it stays.
        std::ofstream(dir.Path() / ".r.Pa.gif.Xy12Zw") << "someone else's";
        EXPECT_EXIT(
            {
                const TWriteFaultScope faults(
                    AtNthStep(c.Step, c.Occurrence, [] { ::raise(SIGKILL); }));
                WriteUnit(dir.Path(), "new");
            },
            ::testing::KilledBySignal(SIGKILL), "");
        const std::string where = "killed at step " + std::to_string(static_cast<int>(c.Step)) +
                                  " #" + std::to_string(c.Occurrence);
        EXPECT_EQ(UnitState(dir.Path()), c.Before) << where;

        // The next run that writes into the folder.
        EXPECT_EXIT(
            {
                WriteFileAtomically((dir.Path() / "next.txt").string(),
                                    [](TStream& s) { s.WriteBuffer("next", 4); });
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(UnitState(dir.Path()), c.After) << where;
        EXPECT_EQ(Hidden(dir.Path()), std::vector<std::string>{".r.Pa.gif.Xy12Zw"}) << where;
    }
}

TEST(Interruptions, ATerminatingSignalDuringTheRenamesWaitsUntilTheUnitIsWhole) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const testsupport::TTempFolder dir;
        WriteUnit(dir.Path(), "old");
        static int raised = 0;
        raised = signal;
        EXPECT_EXIT(
            {
                const TWriteFaultScope faults(
                    AtNthStep(TStep::Renamed, 1, [] { ::raise(raised); }));
                WriteUnit(dir.Path(), "new");
                std::exit(0); // not reached: the signal ends the process
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(UnitState(dir.Path()), "new") << "signal " << signal;
        EXPECT_TRUE(Hidden(dir.Path()).empty()) << "signal " << signal;
    }
}

TEST(Interruptions, ATerminatingSignalBeforeTheRenamesLeavesTheEarlierUnit) {
    const testsupport::TTempFolder dir;
    WriteUnit(dir.Path(), "old");
    EXPECT_EXIT(
        {
            const TWriteFaultScope faults(AtNthStep(TStep::Sealed, 1, [] { ::raise(SIGTERM); }));
            WriteUnit(dir.Path(), "new");
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(UnitState(dir.Path()), "old");
    EXPECT_TRUE(Hidden(dir.Path()).empty());
}

TEST(Interruptions, TheJournalOfAUnitStillOnItsWayIsLeftAlone) {
    const testsupport::TTempFolder dir;
    TAtomicFileSet set;
    set.Add((dir.Path() / "a.txt").string(), [](TStream& s) { s.WriteBuffer("a", 1); });
    RecoverInterruptedSets(dir.Path().string() + "/");
    EXPECT_EQ(Hidden(dir.Path()).size(), 2u) << "the temporary and the journal stay";
    set.Commit();
    EXPECT_EQ(testsupport::ReadAll(dir.Path() / "a.txt"), "a");
    EXPECT_TRUE(Hidden(dir.Path()).empty());
}

TEST(AtomicFileSet, AFileItsUserMayNotWriteIsNotReplaced) {
    const testsupport::TTempFolder dir;
    const fs::path target = dir.Path() / "x.pdf";
    std::ofstream(target) << "kept";
    ::chmod(target.c_str(), 0444);
    // Root may write any file: the check runs as an ordinary user then.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0) {
                (void)::chown(dir.Path().c_str(), 65534, 65534);
                (void)::chown(target.c_str(), 65534, 65534);
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                    std::exit(2);
                }
            }
            try {
                WriteFileAtomically(target.string(), [](TStream& s) { s.WriteBuffer("new", 3); });
            } catch (const EStreamError& e) {
                std::exit(e.Message() ==
                                  "Cannot replace file " + target.string() + ": it is read-only"
                              ? 0
                              : 3);
            }
            std::exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(testsupport::ReadAll(target), "kept");
}
