/*
 * Tests the stream classes and the atomic writes of the platform layer from the outside.
 * WriteFileAtomically and TAtomicFileSet take a writer callback that fills a TStream; the checks
 * expect the target to change only when the whole write succeeds, and expect no temporary to
 * remain in any case. A TWriteFaultScope installs injected faults for as long as it lives: a
 * numbered write system call that fails with a given errno, or a hook run once the temporary
 * exists. Failures surface as EFCreateError, whose message is "Cannot create file <target>:
 * <cause>". Tests that kill or limit the process run inside EXPECT_EXIT children, and the parent
 * then inspects the folder.
 */
#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/WriteFaults.h"
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testsupport::ReadAll;

// How many entries the folder holds.
std::size_t EntryCount(const fs::path& folder) {
    // Counts the folder's entries by iterator distance; the tests use it to show that no temporary
    // or journal was left.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Binary mode, so the text is written byte for byte.
void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The message of the EFCreateError that f throws; empty when it throws none.
template <typename F> std::string CreateFailure(F f) {
    // Only EFCreateError is caught here; any other exception passes on to the test. An empty
    // result stands for success, so each failure message is expected to be non-empty.
    try {
        f();
    } catch (const EFCreateError& e) {
        return e.Message();
    }
    return {};
}

// Wraps WriteFileAtomically for text; text is captured by reference because the writer runs before
// the call returns.
void WriteText(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, [&text](TStream& s) { s.WriteBuffer(text.data(), text.size()); });
}

} // namespace

// After six bytes the position is 6. Seeking to 2 and reading 3 bytes gives "cde" and leaves the
// position at 5, so a further 3-byte read would need bytes up to offset 8 of 6 and throws
// EReadError. SetSize(0) pulls the position back to 0, so the next byte lands at offset 0.
TEST(MemoryStream, WriteSeekReadAndShrink) {
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Size(), 6);
    s.SetPosition(2);
    char buf[3] = {};
    s.ReadBuffer(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "cde");
    EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
    s.SetSize(0);
    EXPECT_EQ(s.Position(), 0);
    s.WriteByte('z');
    EXPECT_EQ(s.ByteSize(), 1u);
    EXPECT_EQ(s.Memory()[0], 'z');
}

// The second writer writes "partial" and then throws, so the target must still read "first", and
// exactly one entry may remain.
TEST(WriteFileAtomically, ReplacesTargetOnlyWhenComplete) {
    testsupport::TTempFolder dir;
    const std::string target = (dir.Path() / "report.txt").string();
    WriteFileAtomically(target, [](TStream& s) { s.WriteBuffer("first", 5); });
    EXPECT_EQ(ReadAll(target), "first");

    EXPECT_THROW(WriteFileAtomically(target,
                                     [](TStream& s) {
                                         s.WriteBuffer("partial", 7);
                                         throw EAbort();
                                     }),
                 EAbort);
    EXPECT_EQ(ReadAll(target), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "the temporary file was left behind";
}

// The message must name the target, not its temporary, followed by the strerror text of ENOENT.
TEST(WriteFileAtomically, MissingFolderFailsWithTheTargetPath) {
    testsupport::TTempFolder dir;
    const std::string target = (dir.Path() / "missing" / "x.gif").string();
    try {
        WriteFileAtomically(target, [](TStream&) {});
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + target + ": No such file or directory");
    }
}

// The writer issues twenty 10000-byte buffers, 200000 bytes in all; each case fails the 1st, 2nd
// or 4th write system call with a different errno, and the message must carry that errno's text.
TEST(WriteFileAtomically, InjectedWriteFailuresNameTheFileAndTheCauseAndKeepTheOldFile) {
    const testsupport::TTempFolder dir;
    const std::string target = (dir.Path() / "chart.gif").string();
    // Written in pieces: four buffers' worth, so the failure can come at any of four writes.
    const auto writeBig = [](TStream& s) {
        const std::string piece(10000, 'x');
        for (int i = 0; i < 20; ++i) {
            s.WriteBuffer(piece.data(), piece.size());
        }
    };
    const struct {
        int at;
        int error;
        const char* reason;
    } cases[] = {{1, ENOSPC, "No space left on device"},
                 {2, EIO, "Input/output error"},
                 {4, EFBIG, "File too large"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Put(target, "old");
        // Installed only for this iteration; the old file written just above must survive each
        // injected failure.
        const TWriteFaultScope faults({c.at, c.error, {}, {}});
        EXPECT_EQ(CreateFailure([&] { WriteFileAtomically(target, writeBig); }),
                  "Cannot create file " + target + ": " + c.reason);
        EXPECT_TRUE(ReadAll(target) == "old") << "the old file was changed";
        EXPECT_EQ(EntryCount(dir.Path()), 1u) << "the temporary file was left behind";
    }
}

// All 60000 bytes arriving shows that WriteByte is gathered into the same buffer, not passed on
// byte by byte.
TEST(WriteFileAtomically, SmallWritesAreBufferedIntoFewSystemCalls) {
    const testsupport::TTempFolder dir;
    const std::string target = (dir.Path() / "many.bin").string();
    // A second write system call would fail: 60000 one-byte writes must make one.
    const TWriteFaultScope faults({2, EIO, {}, {}});
    WriteFileAtomically(target, [](TStream& s) {
        for (int i = 0; i < 60000; ++i) {
            s.WriteByte(static_cast<std::uint8_t>(i));
        }
    });
    EXPECT_EQ(fs::file_size(target), 60000u);
}

// The hook swaps the temporary for a symbolic link to victim right after it is created. The write
// must fail rather than follow the link, so victim keeps "precious" and the target keeps its old
// text and stays a regular file.
TEST(WriteFileAtomically, ASymlinkPlantedOverTheTemporaryFileReceivesNothing) {
    const testsupport::TTempFolder dir;
    const fs::path victim = dir.Path() / "victim";
    const std::string target = (dir.Path() / "report.rtf").string();
    Put(victim, "precious");
    Put(target, "old report");
    TWriteFaults faults;
    faults.AfterTemporaryCreated = [&](const std::string& temporary) {
        fs::remove(temporary);
        fs::create_symlink(victim, temporary);
    };
    const TWriteFaultScope scope(faults);
    const std::string message = CreateFailure([&] { WriteText(target, "new report"); });
    // Only the prefix is checked, since the cause that follows depends on how the swap is noticed.
    EXPECT_EQ(message.rfind("Cannot create file " + target + ": ", 0), 0u) << message;
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_EQ(ReadAll(target), "old report");
    EXPECT_FALSE(fs::is_symlink(target));
}

// Each mode must come back exactly. 0755 carries execute bits that a fresh file never gets here:
// the umask case below yields 0640 from 0666.
TEST(WriteFileAtomically, KeepsTheReplacedFilesModeElseUsesTheUmask) {
    const testsupport::TTempFolder dir;
    const std::string kept = (dir.Path() / "kept").string();
    Put(kept, "old");
    struct stat info {};
    // Modes the umask would narrow and modes it would keep.
    for (const mode_t mode : {0604u, 0666u, 0755u}) {
        ::chmod(kept.c_str(), mode);
        WriteText(kept, "new");
        ASSERT_EQ(::stat(kept.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }

    // The replacement of a private file is private from its creation on.
    ::chmod(kept.c_str(), 0600);
    mode_t whileWritten = 0;
    {
        // A zero write number with no errno injects no failure, since the write below must
        // succeed; only the hook runs, and it records the temporary's mode just after creation.
        const platform::TWriteFaultScope faults({0,
                                                 0,
                                                 [&](const std::string& temporary) {
                                                     struct stat created {};
                                                     ::stat(temporary.c_str(), &created);
                                                     whileWritten = created.st_mode & 07777;
                                                 },
                                                 {}});
        WriteText(kept, "private");
    }
    // Holds when the temporary never had group or other bits, even before its final mode was set.
    EXPECT_EQ(whileWritten & ~0600u, 0u);
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // With umask 027 a new file gets 0666 & ~027 = 0640; the old umask is restored straight after,
    // so later tests are not affected.
    const mode_t previous = ::umask(027);
    const std::string fresh = (dir.Path() / "fresh").string();
    WriteText(fresh, "new");
    ::umask(previous);
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The temporary's name must be made to fit within NAME_MAX while the target's name already fills
// it; one entry afterwards shows that the temporary was renamed and none stays.
TEST(WriteFileAtomically, LongNamesKeepTheirTemporaryWithinTheNameLimit) {
    const testsupport::TTempFolder dir;
    const long limit = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 16);
    // A name of exactly the limit, in two-byte characters with one ASCII byte
    // first, so that a cut can fall inside a character.
    std::string name = "a";
    // Adds two-byte pairs while the name still fits: with a limit of 255 the name is "a" plus 127
    // pairs, 255 bytes, and the next pair would give 257.
    while (name.size() + 2 <= static_cast<std::size_t>(limit)) {
        name += "\xD0\x96"; // Ж
    }
    const std::string target = (dir.Path() / name).string();
    WriteText(target, "fits");
    EXPECT_EQ(ReadAll(target), "fits");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);

    // One byte over the limit must fail with ENAMETOOLONG's text and create nothing.
    const std::string tooLong =
        (dir.Path() / std::string(static_cast<std::size_t>(limit) + 1, 'n')).string();
    EXPECT_EQ(CreateFailure([&] { WriteText(tooLong, "x"); }),
              "Cannot create file " + tooLong + ": File name too long");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// report.rtf points to middle, which points to real/report.rtf; each relative link resolves from
// its own folder. The write must replace the final file, keep both links as links, and leave only
// that file in real.
TEST(WriteFileAtomically, ASymlinkedTargetHasItsFileReplacedAndStaysALink) {
    const testsupport::TTempFolder dir;
    fs::create_directories(dir.Path() / "real");
    Put(dir.Path() / "real" / "report.rtf", "old");
    // A relative link to a relative link, in another folder.
    fs::create_symlink("real/report.rtf", dir.Path() / "middle");
    fs::create_symlink("middle", dir.Path() / "report.rtf");
    WriteText((dir.Path() / "report.rtf").string(), "new");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "report.rtf"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "middle"));
    EXPECT_EQ(ReadAll(dir.Path() / "real" / "report.rtf"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "real"), fs::directory_iterator()),
              1);

    // A dangling link creates the file it names.
    fs::create_symlink("real/made.rtf", dir.Path() / "dangling");
    WriteText((dir.Path() / "dangling").string(), "made");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling"));
    EXPECT_EQ(ReadAll(dir.Path() / "real" / "made.rtf"), "made");
}

// Targets that are not regular files: a FIFO, a folder and a socket, each checked in turn.
TEST(WriteFileAtomically, TargetsThatAreNoRegularFileAreWrittenDirectlyOrRefused) {
    const testsupport::TTempFolder dir;
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No reader: refused at once instead of waiting.
    EXPECT_EQ(CreateFailure([&] { WriteText(fifo.string(), "x"); }),
              "Cannot create file " + fifo.string() + ": No such device or address");
    // With a reader: written through, and still a FIFO.
    auto reader = std::async(std::launch::async, [&] { return ReadAll(fifo); });
    std::string message;
    // Retries every 10 ms, up to 200 times or about 2 seconds, until the reader thread has opened
    // the FIFO; an empty message means the write went through.
    for (int attempt = 0; attempt < 200; ++attempt) {
        message = CreateFailure([&] { WriteText(fifo.string(), "through the pipe"); });
        if (message.empty()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the reader opens it
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(reader.get(), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path folder = dir.Path() / "folder";
    fs::create_directory(folder);
    // A folder fails with EISDIR's text.
    EXPECT_EQ(CreateFailure([&] { WriteText(folder.string(), "x"); }),
              "Cannot create file " + folder.string() + ": Is a directory");

    const fs::path socketPath = dir.Path() / "socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path and always ends it with a NUL.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A socket is refused with the layer's own text rather than an errno string.
    EXPECT_EQ(CreateFailure([&] { WriteText(socketPath.string(), "x"); }),
              "Cannot create file " + socketPath.string() + ": not a regular file");
    ::close(sock);
    EXPECT_TRUE(fs::is_socket(socketPath));
    // The three entries are the FIFO, the folder and the socket.
    EXPECT_EQ(EntryCount(dir.Path()), 3u) << "no temporary file stays";
}

TEST(WriteFileAtomically, ADeviceTargetIsWrittenDirectlyAndStaysADevice) {
    const testsupport::TTempFolder dir;
    // A node of the null device of our own, so that a fault here cannot harm /dev/null.
    const fs::path device = dir.Path() / "null";
    // Making a device node needs privileges the test may not have, so the test is skipped rather
    // than failed.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    // The device must be written into directly; renaming a temporary over it would leave a regular
    // file in its place.
    WriteText(device.string(), "into the null device");
    struct stat info {};
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced by a regular file";
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// Each file takes one 3-byte write, so failing write number n fails file n; e.g. failing = 2 names
// b.gif. Every failure comes before Commit's renames, so all three files keep their old text.
TEST(AtomicFileSet, AFailureBeforeTheRenamesKeepsTheWholeOldSet) {
    const testsupport::TTempFolder dir;
    const std::string names[] = {"a.rtf", "b.gif", "c.gif"};
    for (const std::string& name : names) {
        Put(dir.Path() / name, "old " + name);
    }
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        const TWriteFaultScope faults({failing, ENOSPC, {}, {}});
        EXPECT_EQ(CreateFailure([&] {
                      TAtomicFileSet set;
                      for (const std::string& name : names) {
                          set.Add((dir.Path() / name).string(),
                                  [&](TStream& s) { s.WriteBuffer("new", 3); });
                      }
                      set.Commit();
                  }),
                  "Cannot create file " + (dir.Path() / names[failing - 1]).string() +
                      ": No space left on device");
        for (const std::string& name : names) {
            EXPECT_EQ(ReadAll(dir.Path() / name), "old " + name);
        }
        EXPECT_EQ(EntryCount(dir.Path()), 3u) << "a temporary file was left behind";
    }
    // Without faults, Add stages each file but leaves the target unchanged until Commit.
    TAtomicFileSet set;
    for (const std::string& name : names) {
        set.Add((dir.Path() / name).string(), [&](TStream& s) { s.WriteBuffer("new", 3); });
        EXPECT_EQ(ReadAll(dir.Path() / name), "old " + name) << "replaced before Commit";
    }
    set.Commit();
    for (const std::string& name : names) {
        EXPECT_EQ(ReadAll(dir.Path() / name), "new");
    }
}

// Two sets, one file each, in the folder and in its subfolder, committed by one CommitSets call;
// the callback would count a failure for any set that fails.
TEST(AtomicFileSet, ManySetsCommitTogether) {
    const testsupport::TTempFolder dir;
    fs::create_directories(dir.Path() / "sub");
    const std::string names[] = {"a.gif", "sub/b.gif"};
    std::vector<TAtomicFileSet> sets(2);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        sets[i].Add((dir.Path() / names[i]).string(),
                    [&](TStream& s) { s.WriteBuffer(names[i].data(), names[i].size()); });
    }
    TAtomicFileSet* units[] = {&sets[0], &sets[1]};
    int failures = 0;
    platform::CommitSets(units, dir.Path().string(),
                         [&](std::size_t, const std::exception&) { ++failures; });
    EXPECT_EQ(failures, 0);
    for (const std::string& name : names) {
        EXPECT_EQ(ReadAll(dir.Path() / name), name);
    }
    EXPECT_EQ(EntryCount(dir.Path()), 2u) << "no temporary or journal is left";

    // SyncFileSystem given a file instead of a folder fails with ENOTDIR, reported as an
    // EFCreateError.
    EXPECT_EQ(CreateFailure([&] { platform::SyncFileSystem((dir.Path() / "a.gif").string()); }),
              "Cannot create file " + (dir.Path() / "a.gif").string() + ": Not a directory");
}

// Each signal is raised in a child halfway through its write. The child must die of that same
// signal, and since the target never existed, no entry at all may remain.
TEST(WriteSignalHandling, ATerminatingSignalRemovesTheTemporaryFile) {
    const testsupport::TTempFolder dir;
    const std::string target = (dir.Path() / "big.gif").string();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                WriteFileAtomically(target, [signal](TStream& s) {
                    s.WriteBuffer("half", 4);
                    ::raise(signal);
                });
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(EntryCount(dir.Path()), 0u) << "signal " << signal << " left a temporary file";
    }
}

// Each of the 400 sets holds one temporary when SIGTERM arrives; all of them must be removed
// before the process dies.
TEST(WriteSignalHandling, ASignalRemovesTheTemporariesOfEveryUnfinishedSet) {
    // As many files on their way as a batch of reports keeps.
    const testsupport::TTempFolder dir;
    EXPECT_EXIT(
        {
            std::vector<TAtomicFileSet> sets(400);
            for (std::size_t i = 0; i < sets.size(); ++i) {
                sets[i].Add((dir.Path() / (std::to_string(i) + ".gif")).string(),
                            [](TStream& s) { s.WriteBuffer("half", 4); });
            }
            ::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(EntryCount(dir.Path()), 0u);
}

// Writes 5000 bytes under a 1000-byte file size limit; exits 0 when the write
// failed with the expected message.
[[noreturn]] void WriteBeyondTheSizeLimit(const std::string& target) {
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; exit code 0
    // therefore shows that the write reported EFBIG as an error instead.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string message = CreateFailure([&] { WriteText(target, std::string(5000, 'x')); });
    // Printed so that EXPECT_EXIT's "File too large" pattern, which is matched against standard
    // error, can find it.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(message == "Cannot create file " + target + ": File too large" ? 0 : 1);
}

TEST(WriteSignalHandling, AFileSizeLimitFailsWithAMessage) {
    const testsupport::TTempFolder dir;
    const std::string target = (dir.Path() / "big.gif").string();
    // Run in a child, so the size limit never applies to the test process itself.
    EXPECT_EXIT(WriteBeyondTheSizeLimit(target), ::testing::ExitedWithCode(0), "File too large");
    EXPECT_EQ(EntryCount(dir.Path()), 0u);
}

// Opening a FIFO for reading with no writer would block, so the open runs on an async thread with
// a 10-second limit.
TEST(FileStream, ReadingRefusesAFifoWithoutWaitingForAWriter) {
    const testsupport::TTempFolder dir;
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opening = std::async(std::launch::async, [&] {
        try {
            TFileStream stream(fifo.string(), FileMode::OpenRead);
        } catch (const EFOpenError& e) {
            return e.Message();
        }
        return std::string();
    });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening a writer lets the blocked open return; without it the future's destructor would
        // wait on that thread forever.
        std::ofstream unblock(fifo); // let the blocked open return
        FAIL() << "opening a FIFO waited for a writer";
    }
    EXPECT_EQ(opening.get(), "Cannot open file " + fifo.string() + ": not a regular file");
}
