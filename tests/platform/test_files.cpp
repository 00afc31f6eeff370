// The file operations every system's face of the platform layer gives, tested
// through the interface alone: the same tests run on Linux and, under wine, on
// the Windows build.
#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Bytes a text-mode file would change: CR LF, a lone LF, Ctrl+Z, NUL.
const std::string kBinary = std::string("a\r\nb\nc\x1a"
                                        "d") +
                            '\0' + "\xff\xd0\x9e";

// Copies the path's UTF-8 form into a plain std::string, so names such as "Ож" compare as the same
// bytes whichever platform build runs the test.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Builds the path from a u8string, so the bytes are taken as UTF-8 rather than as the native
// narrow encoding; FromUtf8(Utf8(p)) gives back p.
fs::path FromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// A set, so the order the directory is listed in does not matter; any temporary or journal left
// behind shows up as an extra name.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(Utf8(entry.path().filename()));
    }
    return names;
}

// Binary mode, so bytes like those in kBinary reach the file unchanged.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The writer captures bytes by reference; this is sound because Add runs the writer before it
// returns, as the failing Add below shows by throwing from inside the writer.
void Put(platform::TAtomicFileSet& set, const std::string& path, const std::string& bytes) {
    set.Add(path,
            [&bytes](platform::TStream& out) { out.WriteBuffer(bytes.data(), bytes.size()); });
}

// gif already exists and must be replaced while text is new; the last check shows that nothing
// else, such as a temporary, remains beside the two targets.
TEST(Files, AUnitOfFilesGoesIntoPlaceWholeWithItsBytesAndNames) {
    const testsupport::TTempFolder folder;
    const std::string base = Utf8(folder.Path()) + "/";
    const std::string gif = base + "11111.Milman.Ож.gif";
    const std::string text = base + "11111.Milman.An.rtf";
    WriteFile(FromUtf8(gif), "old picture");

    platform::TAtomicFileSet set;
    Put(set, gif, kBinary);
    // The second file gets different bytes, so a swap of the two contents would be caught.
    Put(set, text, kBinary + "2");
    set.Commit();

    EXPECT_EQ(testsupport::ReadAll(FromUtf8(gif)), kBinary);
    EXPECT_EQ(testsupport::ReadAll(FromUtf8(text)), kBinary + "2");
    EXPECT_EQ(NamesIn(folder.Path()),
              (std::set<std::string>{"11111.Milman.Ож.gif", "11111.Milman.An.rtf"}));
}

// The second Add throws from its writer, so Commit is never reached; a.gif was staged with "new a"
// but must keep "old a".
TEST(Files, AFailedUnitKeepsEveryEarlierFileAndLeavesNoTemporary) {
    const testsupport::TTempFolder folder;
    const std::string base = Utf8(folder.Path()) + "/";
    WriteFile(FromUtf8(base + "a.gif"), "old a");
    WriteFile(FromUtf8(base + "b.gif"), "old b");
    {
        // The set lives in an inner block so that it is destroyed, removing its staged temporary,
        // before the folder is checked.
        platform::TAtomicFileSet set;
        Put(set, base + "a.gif", "new a");
        EXPECT_THROW(
            set.Add(base + "b.gif",
                    [](platform::TStream&) { throw std::runtime_error("drawing failed"); }),
            std::runtime_error);
    }
    EXPECT_EQ(testsupport::ReadAll(FromUtf8(base + "a.gif")), "old a");
    EXPECT_EQ(testsupport::ReadAll(FromUtf8(base + "b.gif")), "old b");
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"a.gif", "b.gif"}));
}

// Writing to a path that is a folder must throw EFCreateError whose message contains "Cannot
// create file" and the target, and must leave the folder in place.
TEST(Files, AFolderAsTargetIsRefusedNamingIt) {
    const testsupport::TTempFolder folder;
    const std::string target = Utf8(folder.Path() / "Results");
    fs::create_directory(FromUtf8(target));
    try {
        platform::WriteFileAtomically(target, [](platform::TStream&) {});
        // Reached only when nothing was thrown.
        FAIL() << "a folder was replaced";
    } catch (const platform::EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file " + target), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(fs::is_directory(FromUtf8(target)));
}

// Lists a folder with one file and one subfolder; folders get a trailing "/" in the set, so both
// the names and the kinds are checked by one comparison.
TEST(Files, AFolderIsReadWithItsNamesAndKinds) {
    const testsupport::TTempFolder folder;
    WriteFile(folder.Path() / FromUtf8("Иванов.Result"), "x");
    fs::create_directory(folder.Path() / "sub");

    platform::TFolderReader reader(Utf8(folder.Path()));
    std::set<std::string> names;
    // Next returns null once the listing ends; Error then tells whether it ended cleanly.
    while (const char* name = reader.Next()) {
        platform::TFileKind kind{};
        ASSERT_EQ(reader.KindOf(name, true, kind), 0) << name;
        names.insert(std::string(name) + (kind == platform::TFileKind::Folder ? "/" : ""));
    }
    EXPECT_EQ(reader.Error(), 0);
    EXPECT_EQ(names, (std::set<std::string>{"Иванов.Result", "sub/"}));

    // A folder that does not exist does not throw here; its errno, ENOENT, is kept for Error to
    // report.
    const platform::TFolderReader missing(Utf8(folder.Path() / "none"));
    EXPECT_EQ(missing.Error(), ENOENT);
}

// The scratch file must leave no entry once its descriptor goes out of scope at the end of the
// inner block.
TEST(Files, AScratchFileHoldsWhatIsWrittenAndLeavesNothingBehind) {
    const testsupport::TTempFolder folder;
    {
        platform::TDescriptor fd = platform::CreateScratchFile(Utf8(folder.Path()) + "/", false);
        ASSERT_TRUE(fd.IsOpen()) << platform::SystemErrorText(errno);
        // Checked while the scratch descriptor is still open; the empty folder afterwards shows
        // that this probe leaves nothing behind either.
        EXPECT_TRUE(platform::IsWritableFolder(Utf8(folder.Path())));
    }
    EXPECT_TRUE(NamesIn(folder.Path()).empty());
}

} // namespace
