// A unit of files interrupted at each step of its writing: by a terminating
// signal, by SIGKILL (through the write seams), and what the next writer into
// the folder makes of it; journals that it must not obey: planted, copied,
// unpacked from an archive, edited, or no file at all.
#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/SetJournal.h"
#include "platform/WriteFaults.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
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

void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The journals in the folder.
std::vector<fs::path> Journals(const fs::path& folder) {
    std::vector<fs::path> journals;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(TSetJournal::kNamePrefix, 0) == 0) {
            journals.push_back(entry.path());
        }
    }
    return journals;
}

// Writes the unit "new" into `folder` in a process killed once its journal
// is sealed: the journal and four whole temporaries stay.
void KillOnceSealed(const fs::path& folder) {
    EXPECT_EXIT(
        {
            const TWriteFaultScope faults(AtNthStep(TStep::Sealed, 1, [] { ::raise(SIGKILL); }));
            WriteUnit(folder, "new");
        },
        ::testing::KilledBySignal(SIGKILL), "");
}

// Writes a file into `folder` in a new process, as the next run does, and
// expects its recovery to tell one note naming each of `leftAlone` and no
// other. The notes go to standard error, which the failure shows.
void ExpectNextWriteLeavesAlone(const fs::path& folder, const std::vector<fs::path>& leftAlone) {
    EXPECT_EXIT(
        {
            std::vector<std::string> notes;
            SetRecoveryNotes([&notes](const std::string& note) {
                notes.push_back(note);
                std::fprintf(stderr, "%s\n", note.c_str());
            });
            WriteFileAtomically((folder / "next.txt").string(),
                                [](TStream& s) { s.WriteBuffer("next", 4); });
            bool named = notes.size() == leftAlone.size();
            for (const fs::path& path : leftAlone) {
                named = named && std::any_of(notes.begin(), notes.end(), [&](const auto& note) {
                            return note.find(" " + path.string() + " is left alone: ") !=
                                   std::string::npos;
                        });
            }
            std::exit(named ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A journal as earlier versions wrote them, naming files by their full paths:
// "milman-set 1", temporary and target of each file, then when sealed "C" and
// each size.
void PlantOldJournal(const fs::path& path, const std::vector<std::array<fs::path, 2>>& files,
                     const std::vector<int>& sealedSizes) {
    std::string bytes("milman-set 1\0", 13);
    for (const auto& [temporary, target] : files) {
        bytes += std::string("T") + '\0' + temporary.string() + '\0' + target.string() + '\0';
    }
    if (!sealedSizes.empty()) {
        bytes += std::string("C") + '\0';
        for (const int size : sealedSizes) {
            bytes += std::to_string(size) + '\0';
        }
    }
    Put(path, bytes);
    ::chmod(path.c_str(), 0600);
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

// The folder is packed with tar and unpacked elsewhere, as results sent by
// someone else arrive: every file is then the user's own.
TEST(Interruptions, JournalsInAnUnpackedArchiveTouchNothingAndAreNamed) {
    const testsupport::TTempFolder dir;
    const fs::path victim = dir.Path() / "victim";
    fs::create_directories(victim);
    Put(victim / "thesis.txt", "thesis");
    Put(victim / "config", "config");
    const fs::path packed = dir.Path() / "packed" / "out";
    const fs::path out = dir.Path() / "unpacked" / "out";
    fs::create_directories(packed);
    fs::create_directories(out.parent_path());
    // A real unit, killed once sealed, and two planted journals: one that
    // would remove the victim's file as a temporary, one sealed that would
    // rename the payload over the victim's other file.
    WriteUnit(packed, "old");
    KillOnceSealed(packed);
    Put(packed / "payload", "payload");
    PlantOldJournal(packed / ".milman-set.Rm0001", {{victim / "thesis.txt", victim / "x"}}, {});
    PlantOldJournal(packed / ".milman-set.Mv0002", {{out / "payload", victim / "config"}}, {7});
    ASSERT_EQ(testsupport::RunShell("tar -C " + testsupport::ShellQuote(packed.parent_path()) +
                                    " -cf - out | tar -C " +
                                    testsupport::ShellQuote(out.parent_path()) + " -xf -")
                  .Status,
              0);

    const std::vector<fs::path> journals = Journals(out);
    ASSERT_EQ(journals.size(), 3u);
    ExpectNextWriteLeavesAlone(out, journals);
    EXPECT_EQ(testsupport::ReadAll(victim / "thesis.txt"), "thesis");
    EXPECT_EQ(testsupport::ReadAll(victim / "config"), "config");
    EXPECT_EQ(testsupport::ReadAll(out / "payload"), "payload");
    EXPECT_EQ(UnitState(out), "old") << "the unpacked unit's journal is not obeyed";
    EXPECT_EQ(Journals(out), journals);
    EXPECT_EQ(Hidden(out).size(), 3u + kUnit.size()) << "its temporaries stay too";
}

// A copy, a move or an edit of a genuine journal makes it no journal of the
// folder it is in; the journal left where its process died is still obeyed.
TEST(Interruptions, AJournalCopiedMovedOrEditedIsLeftAloneAndTheOriginalStillObeyed) {
    struct TCase {
        const char* What;
        // Makes the folder to write into next from `original`, where a unit
        // was killed once sealed.
        void (*Make)(const fs::path& original, const fs::path& other);
    };
    const TCase cases[] = {
        {"copied",
         [](const fs::path& original, const fs::path& other) {
             fs::copy(original, other, fs::copy_options::recursive);
         }},
        {"copied with cp -a",
         [](const fs::path& original, const fs::path& other) {
             testsupport::RunShell("cp -a " + testsupport::ShellQuote(original) + " " +
                                   testsupport::ShellQuote(other));
         }},
        {"moved with its files",
         [](const fs::path& original, const fs::path& other) {
             fs::create_directories(other);
             for (const fs::directory_entry& entry : fs::directory_iterator(original)) {
                 fs::rename(entry.path(), other / entry.path().filename());
             }
         }},
        {"edited in place",
         [](const fs::path& original, const fs::path&) {
             // One target, r.Pa.gif, renamed to r.Pa.gix.
             const fs::path journal = Journals(original).at(0);
             std::string bytes = testsupport::ReadAll(journal);
             const std::size_t at = bytes.find(std::string("\0r.Pa.gif\0", 10));
             ASSERT_NE(at, std::string::npos);
             std::fstream file(journal, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(at + 8));
             file.put('x');
         }},
    };
    const testsupport::TTempFolder dir;
    int index = 0;
    for (const TCase& c : cases) {
        const fs::path original = dir.Path() / ("original" + std::to_string(index));
        const fs::path other = dir.Path() / ("other" + std::to_string(index++));
        fs::create_directories(original);
        WriteUnit(original, "old");
        KillOnceSealed(original);
        c.Make(original, other);
        const fs::path next = fs::exists(other) ? other : original;
        const std::vector<fs::path> journals = Journals(next);
        ASSERT_EQ(journals.size(), 1u) << c.What;
        ExpectNextWriteLeavesAlone(next, journals);
        EXPECT_EQ(UnitState(next), "old") << c.What;
        EXPECT_EQ(Journals(next), journals) << c.What;
        if (next != original && !Journals(original).empty()) {
            ExpectNextWriteLeavesAlone(original, {});
            EXPECT_EQ(UnitState(original), "new") << c.What;
            EXPECT_EQ(Hidden(original), std::vector<std::string>{}) << c.What;
        }
    }
}

// A FIFO without a writer blocks an open for reading until one comes.
TEST(Interruptions, AFifoNamedLikeAJournalIsNamedWithoutStoppingTheWriter) {
    const testsupport::TTempFolder dir;
    const fs::path fifo = dir.Path() / ".milman-set.Fifo01";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(10); // a hang fails the test instead of stopping it
            const std::vector<std::string> notes =
                RecoverInterruptedSets(dir.Path().string() + "/");
            WriteFileAtomically((dir.Path() / "a.txt").string(),
                                [](TStream& s) { s.WriteBuffer("a", 1); });
            std::exit(notes == std::vector<std::string>{"Journal " + fifo.string() +
                                                        " is left alone: it is not a regular file"}
                          ? 0
                          : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// What a genuine journal names is acted on only when its unit can have made
// it: a temporary of the unit's name form, a regular file with no other link,
// the very file sealed, over a target that is no link.
TEST(Interruptions, AGenuineJournalLeavesAloneWhatItsUnitCannotHaveMade) {
    struct TCase {
        const char* What;
        bool Sealed;
        const char* Temporary;
        const char* LeftAlone; // the name the note gives
        // Plants what the journal names in `folder`; `victim` is elsewhere.
        void (*Plant)(const fs::path& folder, const fs::path& victim);
    };
    const TCase cases[] = {
        {"a file of the folder named as a temporary", false, "precious.txt", "precious.txt",
         [](const fs::path& folder, const fs::path&) { Put(folder / "precious.txt", "precious"); }},
        {"a symbolic link as the temporary", true, ".t.txt.AbC123", ".t.txt.AbC123",
         [](const fs::path& folder, const fs::path& victim) {
             fs::create_symlink(victim, folder / ".t.txt.AbC123");
         }},
        {"a hard link as the temporary", true, ".t.txt.AbC123", ".t.txt.AbC123",
         [](const fs::path& folder, const fs::path& victim) {
             fs::create_hard_link(victim, folder / ".t.txt.AbC123");
         }},
        {"a symbolic link as the target", true, ".t.txt.AbC123", "t.txt",
         [](const fs::path& folder, const fs::path& victim) {
             Put(folder / ".t.txt.AbC123", "payload");
             fs::create_symlink(victim, folder / "t.txt");
         }},
    };
    const testsupport::TTempFolder dir;
    int index = 0;
    for (const TCase& c : cases) {
        const fs::path folder = dir.Path() / std::to_string(index++);
        const fs::path victim = folder.string() + "-victim";
        fs::create_directories(folder);
        Put(victim, "victim");
        c.Plant(folder, victim);
        const fs::file_type planted = fs::symlink_status(folder / c.LeftAlone).type();
        // A writer that names it, seals when asked, and dies.
        EXPECT_EXIT(
            {
                TSetJournal journal;
                struct stat info {};
                if (!journal.Open(folder.string() + "/") ||
                    !journal.AddFile(c.Temporary, "t.txt") ||
                    ::lstat((folder / c.Temporary).c_str(), &info) != 0 ||
                    (c.Sealed &&
                     !journal.Seal({{info.st_size, static_cast<std::uint64_t>(info.st_ino)}}))) {
                    std::exit(2);
                }
                ::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "")
            << c.What;
        ExpectNextWriteLeavesAlone(folder, {folder / c.LeftAlone});
        EXPECT_EQ(testsupport::ReadAll(victim), "victim") << c.What;
        EXPECT_EQ(fs::symlink_status(folder / c.LeftAlone).type(), planted) << c.What;
        EXPECT_TRUE(Journals(folder).empty()) << c.What << ": the journal itself is done with";
    }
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
