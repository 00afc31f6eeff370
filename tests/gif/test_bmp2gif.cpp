// bmp2gif end to end: BMP and PPM files in, GIF files that giflib decodes to the
// same pixels out; bad input gets one line on stderr, status 1 and no file;
// --help and --version on standard output, wrong arguments status 2.
#include "GifTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace giftest;
namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::ReadBytes;

// Status is the exit code, or -1 when the process did not exit normally.
struct TRun {
    int Status = -1;
    std::string Stdout;
    std::string Stderr;
};

class Bmp2Gif : public ::testing::Test {
protected:
    // The process id and test name make the folder unique per test, so concurrent test processes
    // do not share files.
    fs::path dir_ = fs::temp_directory_path() /
                    ("bmp2gif-tests-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { fs::create_directories(dir_); }
    // Removes the folder with everything the test and the converter left in it.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const Bytes& bytes) {
        fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs bmp2gif with arguments in the test's folder, standard output to
    // stdoutTarget (a capture file by default); with a time limit, a run still
    // going after it is stopped and gives status 124.
    TRun RunWith(const std::vector<std::string>& arguments, int timeLimitSeconds = 0,
                 const std::string& stdoutTarget = {}) {
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        // Running inside the test's folder makes relative arguments such as picture.bmp refer to
        // files there; each argument is wrapped in single quotes for the shell, so none may
        // contain one.
        std::string command = "cd '" + dir_.string() + "' && ";
        if (timeLimitSeconds > 0) {
            // timeout exits with status 124 when it has to stop the command.
            command += "timeout " + std::to_string(timeLimitSeconds) + " ";
        }
        command += BMP2GIF_PATH;
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        command += " >'" + (stdoutTarget.empty() ? out.string() : stdoutTarget) + "' 2>'" +
                   err.string() + "'";
        TRun run;
        // std::system returns a wait status, decoded below; a run ended by a signal gives -1.
        const int status = std::system(command.c_str());
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Stdout = ReadAll(out);
        run.Stderr = ReadAll(err);
        // The capture files are removed at once, so tests that count the folder's entries see only
        // what the converter left.
        fs::remove(out);
        fs::remove(err);
        return run;
    }

    TRun Run(const fs::path& in, const fs::path& out, int timeLimitSeconds = 0) {
        return RunWith({in.string(), out.string()}, timeLimitSeconds);
    }

    // Runs bmp2gif as a child of this process and gives its peak resident
    // memory in KiB besides the status and message.
    std::pair<TRun, long> RunMeasured(const fs::path& in, const fs::path& out) {
        // fork and execl, unlike std::system, make the converter a direct child, so wait4 reports
        // its own resource usage; on Linux ru_maxrss is in KiB. Standard output is inherited from
        // the test process.
        const fs::path err = dir_ / "stderr.txt";
        const pid_t child = ::fork();
        if (child == 0) {
            // In the child, standard error goes to the capture file before the program image is
            // replaced; 127 reports an exec that failed.
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            ::execl(BMP2GIF_PATH, BMP2GIF_PATH, in.c_str(), out.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(child, &status, 0, &usage);
        TRun run;
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Stderr = ReadAll(err);
        fs::remove(err);
        return {run, usage.ru_maxrss};
    }
};

// 3 x 2 picture, top row red green blue, bottom row white black grey.
const std::vector<std::uint32_t> kPicture = {0xFF0000, 0x00FF00, 0x0000FF,
                                             0xFFFFFF, 0x000000, 0x808080};

// Builds the rows of kPicture in file order: blue, green, red for each pixel, plus an 0xFF fourth
// byte at 32 bits, each row padded to a multiple of 4 bytes.
Bytes TrueColourRows(int bytesPerPixel, bool topDown) {
    Bytes rows;
    // At 3 bytes per pixel, 9 bytes round up to 12; at 4 bytes per pixel, 12 stays 12.
    const int stride = (3 * bytesPerPixel + 3) / 4 * 4;
    for (int stored = 0; stored < 2; ++stored) {
        // Bottom-up files store the last picture row first, so stored row 0 is y = 1 unless
        // topDown.
        const int y = topDown ? stored : 1 - stored;
        Bytes row;
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t c = kPicture[static_cast<std::size_t>(y * 3 + x)];
            row.push_back(static_cast<std::uint8_t>(c));
            row.push_back(static_cast<std::uint8_t>(c >> 8));
            row.push_back(static_cast<std::uint8_t>(c >> 16));
            if (bytesPerPixel == 4) {
                row.push_back(0xFF);
            }
        }
        row.resize(static_cast<std::size_t>(stride), 0);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// The 3 x 2 picture kPicture as a 24-bit BMP file.
Bytes SmallPictureBmp() {
    TBmpLayout layout;
    layout.Width = 3;
    layout.Height = 2;
    layout.Rows = TrueColourRows(3, false);
    return MakeBmp(layout);
}

void ExpectSmallPicture(const fs::path& gif) {
    const TDecoded decoded = DecodeGif(ReadBytes(gif));
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.Pixels, kPicture);
}

} // namespace

// Four encodings of the same 3 x 2 picture must all decode to kPicture.
TEST_F(Bmp2Gif, ConvertsBmpAndPpmFiles) {
    std::vector<std::pair<std::string, Bytes>> inputs;
    TBmpLayout layout;
    layout.Width = 3;
    layout.Height = 2;
    layout.Rows = TrueColourRows(3, false);
    inputs.emplace_back("bottom-up-24.bmp", MakeBmp(layout));
    // The same picture at 32 bits with a negative height, stored top row first.
    layout.Bits = 32;
    layout.Height = -2;
    layout.Rows = TrueColourRows(4, true);
    inputs.emplace_back("top-down-32.bmp", MakeBmp(layout));

    // 4 bits, six palette entries in the picture's order: indices 0..5.
    TBmpLayout indexed;
    indexed.Width = 3;
    indexed.Height = 2;
    indexed.Bits = 4;
    indexed.ColorsUsed = 6;
    for (const std::uint32_t c : kPicture) {
        indexed.Palette.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16), 0});
    }
    // Two pixels a byte, high nibble first, each row padded to 4 bytes; the first stored row is
    // the bottom one, indices 3 4 5, then the top, 0 1 2.
    indexed.Rows = {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0};
    inputs.emplace_back("indexed-4.bmp", MakeBmp(indexed));

    // A P6 header with a comment line, then raw samples in red, green, blue order.
    std::string ppm = "P6\n# a comment\n3 2\n255\n";
    for (const std::uint32_t c : kPicture) {
        ppm += static_cast<char>(c >> 16);
        ppm += static_cast<char>(c >> 8);
        ppm += static_cast<char>(c);
    }
    inputs.emplace_back("picture.ppm", Bytes(ppm.begin(), ppm.end()));

    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const fs::path out = dir_ / (name + ".gif");
        const TRun run = Run(Write(name, bytes), out);
        ASSERT_EQ(run.Status, 0) << run.Stderr;
        EXPECT_EQ(run.Stderr, "");
        const TDecoded decoded = DecodeGif(ReadBytes(out));
        ASSERT_TRUE(decoded.Ok) << decoded.Error;
        EXPECT_EQ(decoded.Pixels, kPicture);
    }
    // The indexed file keeps its palette: sixteen entries, the picture's six first.
    const Bytes gif = ReadBytes(dir_ / "indexed-4.bmp.gif");
    // Byte 10 is the GIF logical screen descriptor's packed field: 0xB3 sets the global colour
    // table flag, a colour resolution of 4 bits and a table size field of 3, meaning 2^(3+1) = 16
    // entries.
    EXPECT_EQ(gif[10], 0xB3);
    const Bytes firstEntries = {0xFF, 0, 0, 0, 0xFF, 0};
    // The global colour table begins at byte 13, after the 6-byte signature and the 7-byte screen
    // descriptor; its first two entries are red and green.
    EXPECT_EQ(Bytes(gif.begin() + 13, gif.begin() + 19), firstEntries);
}

TEST_F(Bmp2Gif, BadInputWritesNothing) {
    TBmpLayout layout;
    layout.Width = 3;
    layout.Height = 2;
    layout.Rows = TrueColourRows(3, false);
    Bytes truncated = MakeBmp(layout);
    truncated.resize(truncated.size() - 5);
    TBmpLayout rle = layout;
    rle.Compression = 1;
    TBmpLayout zero = layout;
    zero.Width = 0;
    TBmpLayout huge = layout;
    huge.Width = 100000;
    huge.Height = 100000;
    // A maximum sample of 65535 means two bytes per sample: 3 x 2 pixels x 3 samples x 2 bytes =
    // 36 bytes.
    const std::string ppm16 = "P6 3 2 65535\n" + std::string(36, '\0');
    // One byte per sample needs 18 bytes; only 10 follow.
    const std::string ppmShort = "P6 3 2 255\n" + std::string(10, '\0');
    const std::vector<std::pair<std::string, Bytes>> inputs = {
        {"text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"empty.bmp", Bytes{}},
        {"truncated.bmp", truncated},
        {"rle.bmp", MakeBmp(rle)},
        {"zero.bmp", MakeBmp(zero)},
        {"huge.bmp", MakeBmp(huge)},
        {"deep.ppm", Bytes(ppm16.begin(), ppm16.end())},
        {"short.ppm", Bytes(ppmShort.begin(), ppmShort.end())},
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const fs::path in = Write(name, bytes);
        const fs::path out = dir_ / "out.gif";
        const TRun run = Run(in, out);
        EXPECT_EQ(run.Status, 1);
        EXPECT_FALSE(run.Stderr.empty());
        // The message must be exactly one line.
        EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << run.Stderr;
        EXPECT_FALSE(fs::exists(out));
        // Each input is removed after its run so that the final check finds only what the
        // converter left.
        fs::remove(in);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0)
        << "no temporary files";
}

TEST_F(Bmp2Gif, InputThatCannotBeOpenedGetsTheSystemsReason) {
    // A regular file holding BM, so a path that goes through it as a folder fails with the
    // system's Not a directory reason.
    const fs::path file = Write("file.bmp", Bytes{'B', 'M'});
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {dir_ / "missing.bmp", "No such file or directory"},
        {file / "inside.bmp", "Not a directory"},
    };
    for (const auto& [in, reason] : cases) {
        SCOPED_TRACE(in.string());
        const TRun run = Run(in, dir_ / "out.gif");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Stderr, "bmp2gif: Cannot open file " + in.string() + ": " + reason + "\n");
        EXPECT_FALSE(fs::exists(dir_ / "out.gif"));
    }
}

TEST_F(Bmp2Gif, HelpVersionAndWrongArguments) {
    const std::string tryHelp = "Try 'bmp2gif --help' for more information.\n";
    struct TCase {
        std::vector<std::string> Arguments;
        int Status;
        const char* Stdout; // the start of standard output
        std::string Stderr;
    };
    // After --, --help is a file operand, so that case counts one file.
    const std::vector<TCase> cases = {
        {{"--help"}, 0, "Usage: bmp2gif [OPTION]... IN OUT.gif\n", ""},
        // The first option decides, before any file is looked at.
        {{"missing.bmp", "out.gif", "--help"}, 0, "Usage: bmp2gif", ""},
        {{"--version"}, 0, "bmp2gif (Milman) ", ""},
        {{}, 2, "", "bmp2gif: missing file operands\n" + tryHelp},
        {{"in.bmp"}, 2, "", "bmp2gif: takes two files, IN and OUT.gif, not 1\n" + tryHelp},
        {{"a.bmp", "b.gif", "c.gif"},
         2,
         "",
         "bmp2gif: takes two files, IN and OUT.gif, not 3\n" + tryHelp},
        {{"-v", "in.bmp", "out.gif"}, 2, "", "bmp2gif: unrecognized option '-v'\n" + tryHelp},
        {{"--", "--help"}, 2, "", "bmp2gif: takes two files, IN and OUT.gif, not 1\n" + tryHelp},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        const TRun run = RunWith(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        // rfind from 0 is a prefix test; the empty prefix of a failing case always matches, and
        // the check after it requires that output to be empty.
        EXPECT_EQ(run.Stdout.rfind(c.Stdout, 0), 0U) << run.Stdout;
        EXPECT_EQ(run.Stderr, c.Stderr);
        if (c.Status != 0) {
            EXPECT_EQ(run.Stdout, "");
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.gif"));

    // The version is one line: the program's name, the package's, a version number.
    const std::string version = RunWith({"--version"}).Stdout;
    // The whole output must match: name, (Milman), digits, a dot, digits and one newline.
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(bmp2gif \(Milman\) \d+\.\d+\n)")))
        << version;

    // Text that cannot be written is an error, not a silent success.
    const TRun full = RunWith({"--help"}, 0, "/dev/full");
    EXPECT_EQ(full.Status, 1);
    EXPECT_EQ(full.Stderr, "bmp2gif: standard output: No space left on device\n");
}

TEST_F(Bmp2Gif, DoubleDashEndsTheOptions) {
    Write("-picture.bmp", SmallPictureBmp());
    // After --, names that begin with a dash are file operands.
    const TRun run = RunWith({"--", "-picture.bmp", "-picture.gif"});
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    ExpectSmallPicture(dir_ / "-picture.gif");
}

// --sync changes when the file reaches the disk, never its bytes.
TEST_F(Bmp2Gif, SyncWritesTheSameFile) {
    Write("picture.bmp", SmallPictureBmp());
    const TRun plain = RunWith({"picture.bmp", "plain.gif"});
    ASSERT_EQ(plain.Status, 0) << plain.Stderr;
    const TRun synced = RunWith({"--sync", "picture.bmp", "synced.gif"});
    ASSERT_EQ(synced.Status, 0) << synced.Stderr;
    EXPECT_EQ(synced.Stderr, "");
    EXPECT_EQ(ReadBytes(dir_ / "synced.gif"), ReadBytes(dir_ / "plain.gif"));
    ExpectSmallPicture(dir_ / "synced.gif");
}

TEST_F(Bmp2Gif, RefusesWhatIsNotARegularFileWithoutBlocking) {
    // A FIFO with no writer: opening it for reading would wait for one.
    const fs::path fifo = dir_ / "fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / "folder.bmp";
    fs::create_directory(folder);
    // A FIFO, a directory and a character device: none is a regular file, and each must get the
    // same message.
    for (const fs::path& in : {fifo, folder, fs::path("/dev/null")}) {
        SCOPED_TRACE(in.string());
        const fs::path out = dir_ / "out.gif";
        // A FIFO without a writer must not hold the open: the time limit only
        // catches a reader that waits for one.
        const TRun run = Run(in, out, 20);
        EXPECT_EQ(run.Status, 1) << "124: still waiting when stopped";
        EXPECT_EQ(run.Stderr,
                  "bmp2gif: Cannot open file " + in.string() + ": not a regular file\n");
        EXPECT_FALSE(fs::exists(out));
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer; Clang reports it through __has_feature
// instead.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Extends the file at path to size bytes without writing them (a sparse file).
void ExtendTo(const fs::path& path, std::uintmax_t size) {
    // Bytes added this way read back as zeros.
    fs::resize_file(path, size);
}

} // namespace

TEST_F(Bmp2Gif, ReadsTheHeadersFirstThenOnlyTheBytesTheyDeclare) {
    // kLarge is 512 MiB, eight times the 64 MiB peak allowed below, so reading the whole file
    // would break the memory check.
    constexpr std::uintmax_t kLarge = std::uintmax_t{512} << 20;
    constexpr long kFewMiB = 64 * 1024; // KiB
    TBmpLayout small;
    small.Width = 3;
    small.Height = 2;
    small.Rows = TrueColourRows(3, false);
    TBmpLayout tall = small; // declares 16384 rows of 16384 pixels, holds two
    tall.Bits = 8;
    tall.Width = 16384;
    tall.Height = 16384;
    tall.Palette.resize(256);
    // At 8 bits each row of 16384 pixels is exactly 16384 bytes, so two rows are 32768 bytes.
    tall.Rows = Bytes(2 * 16384, 0);
    struct TCase {
        const char* Name;
        Bytes Start;
        std::uintmax_t Size; // 0: just the start
        int Status;
        const char* Message; // part of the message, for a refused input
    };
    // The first case declares nothing before its 512 MiB of zeros, the second declares far more
    // rows than it holds, the third holds a valid picture followed by unused bytes.
    const std::vector<TCase> cases = {
        {"no header, 512 MiB", Bytes{'B', 'M'}, kLarge, 1, "unsupported header size 0"},
        {"shorter than declared", MakeBmp(tall), 0, 1, "the file is truncated"},
        {"3 x 2 picture, then 512 MiB more", MakeBmp(small), kLarge, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path in = Write("in.bmp", c.Start);
        // Size 0 leaves the file as written.
        if (c.Size != 0) {
            ExtendTo(in, c.Size);
        }
        const fs::path out = dir_ / "out.gif";
        const auto [run, peakKiB] = RunMeasured(in, out);
        EXPECT_EQ(run.Status, c.Status) << run.Stderr;
        // An empty Message is always found, so the accepted case checks only the status.
        EXPECT_NE(run.Stderr.find(c.Message), std::string::npos) << run.Stderr;
        if (c.Status == 0) {
            const TDecoded decoded = DecodeGif(ReadBytes(out));
            ASSERT_TRUE(decoded.Ok) << decoded.Error;
            EXPECT_EQ(decoded.Pixels, kPicture);
        }
        // Each case, refused or accepted, must stay under 64 MiB of peak resident memory.
        EXPECT_LT(peakKiB, kFewMiB) << "peak resident memory in KiB";
        fs::remove(in);
        fs::remove(out);
    }
}

TEST_F(Bmp2Gif, AcceptedPictureNeedsAtMostTwiceItsPixelBytes) {
    if (kSanitized) {
        GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine change peak memory";
    }
    // 2048 x 2048 pixels of 24 bits in stripes of four colours: 12 MiB of pixels.
    TBmpLayout layout;
    layout.Width = 2048;
    layout.Height = 2048;
    // 2048 x 2048 x 3 bytes = 12582912, exactly 12 MiB.
    layout.Rows.resize(std::size_t{2048} * 2048 * 3);
    for (std::size_t row = 0; row < 2048; ++row) {
        // Rows cycle through 0, 64, 128 and 192 every 16 rows, all three bytes equal: row 40 gives
        // 40 / 16 % 4 = 2, shade 128.
        const auto shade = static_cast<std::uint8_t>(64 * (row / 16 % 4));
        std::fill_n(layout.Rows.begin() + static_cast<std::ptrdiff_t>(row * 2048 * 3), 2048 * 3,
                    shade);
    }
    const fs::path in = Write("stripes.bmp", MakeBmp(layout));
    // Frees the test's copy of the rows before the child is forked; clear alone would keep the
    // capacity.
    layout.Rows.clear();
    layout.Rows.shrink_to_fit();
    const auto [run, peakKiB] = RunMeasured(in, dir_ / "out.gif");
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    // Twice the 12 MiB of pixels, in KiB: 24576.
    EXPECT_LE(peakKiB, 2 * 12 * 1024) << "peak resident memory in KiB";
}
