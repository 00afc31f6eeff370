// Save on the sample profile: the report text bytes, the GIF files decoded by
// giflib against the charts' rendered client areas, and the failure paths.
#include "chart/Chart.h"
#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"
#include "platform/WriteFaults.h"
#include "profile/Charts.h"
#include "record/Record.h"
#include "report/OutputFolder.h"
#include "report/WindowReport.h"
#include "tests/support/GifDecode.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QWidget>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;

// The GIF file at path decoded by giflib, as an RGB32 image; null on failure.
QImage DecodeGif(const std::string& path) {
    // Returns a null image when giflib fails or the file holds any number of images other than
    // one, so a bad file fails the comparisons instead of being read.
    const std::string bytes = ReadAll(path);
    const giftest::TDecoded decoded =
        giftest::DecodeGif(giftest::Bytes(bytes.begin(), bytes.end()));
    if (!decoded.Ok || decoded.ImageCount != 1) {
        return {};
    }
    QImage image(decoded.Width, decoded.Height, QImage::Format_RGB32);
    for (int y = 0; y < decoded.Height; ++y) {
        for (int x = 0; x < decoded.Width; ++x) {
            // Pixels are row-major; the row index is cast before multiplying so the offset is
            // computed in size_t, and 0xFF000000 sets full alpha so the image compares equal to an
            // RGB32 rendering.
            image.setPixel(x, y,
                           0xFF000000u |
                               decoded.Pixels[static_cast<std::size_t>(y) * decoded.Width + x]);
        }
    }
    return image;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "Results");
        charts = profile::CreateProfileCharts(&window);
        const record::TLoadedRecord record = record::LoadSampleRecord();
        profile::PlotProfile(charts, record.Profile,
                             QString::fromStdString(platform::Cp1251ToUtf8(record.Lines[1])));
        profile::ShowCharts(charts);
        for (const std::string& line : record.Lines) {
            lines << QString::fromStdString(platform::Cp1251ToUtf8(line));
        }
        expectedText.clear();
        for (const std::string& line : record.Lines) {
            expectedText += line + "\r\n";
        }
    }

    // The trailing slash is kept because SaveReport and TOutputFolder are given the folder as a
    // string ending in '/'.
    std::string Results() const { return (folder / "Results").string() + "/"; }
    void Save() { report::SaveReport(Results(), "11111.Milman", lines, charts); }

    testsupport::TTempFolder temp;
    // Members are initialized in declaration order, so temp must stay above folder for temp.Path()
    // to name a folder that exists.
    const fs::path folder = temp.Path();
    QWidget window;
    // The charts are created with window as their parent in SetUp.
    profile::TProfileCharts charts;
    QStringList lines;
    std::string expectedText;
};

} // namespace

TEST_F(SaveTest, WritesTheTextAndWhatTheChartsShow) {
    Save();
    // TOutputFolder gives the four report paths for the stem "11111.Milman": one text file and
    // three pictures.
    const report::TReportPaths paths = report::TOutputFolder(Results()).Report("11111.Milman");
    EXPECT_EQ(ReadAll(paths.Text), expectedText);

    const std::pair<const chart::TChart*, std::string> gifs[] = {{charts.ChartOg, paths.General},
                                                                 {charts.ChartPa, paths.Work},
                                                                 {charts.ChartE, paths.Emotions}};
    for (const auto& [chart, path] : gifs) {
        SCOPED_TRACE(path);
        const std::string bytes = ReadAll(path);
        // The size check makes sure bytes 10 and 781 exist before they are read.
        ASSERT_GT(bytes.size(), 794u);
        EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
        // 0xF7 in the screen descriptor sets a global color table of 256 entries, which is 768
        // bytes; 6 header bytes plus 7 descriptor bytes plus 768 puts the image separator 0x2C at
        // byte 781.
        EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 0xF7);
        EXPECT_EQ(static_cast<unsigned char>(bytes[781]), 0x2C) << "a 768-byte global table";
        // 0x3B is the GIF trailer, so the file ends where a GIF must.
        EXPECT_EQ(bytes.back(), '\x3B');
        const QImage shown = chart->RenderClient().convertToFormat(QImage::Format_RGB32);
        const QImage saved = DecodeGif(path);
        EXPECT_EQ(saved.size(), QSize(chart->ClientWidth(), chart->ClientHeight()));
        // Decoded pixel for pixel, the GIF must equal the chart's client area, so the palette must
        // hold every color the chart draws.
        EXPECT_TRUE(saved == shown) << "the GIF differs from the chart's client area";
    }
    // The general and emotions charts differ in height: 508 by 396 and 508 by 317.
    EXPECT_EQ(DecodeGif(paths.General).size(), QSize(508, 396));
    EXPECT_EQ(DecodeGif(paths.Emotions).size(), QSize(508, 317));
    // The folder holds the text file and three GIFs only, so any temporary file left by the save
    // would make the count 5 or more.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Results"), fs::directory_iterator()),
              4)
        << "only the four report files, no temporary files";
}

TEST_F(SaveTest, SavingTwiceGivesIdenticalFiles) {
    Save();
    const report::TReportPaths paths = report::TOutputFolder(Results()).Report("11111.Milman");
    const std::string first[] = {ReadAll(paths.Text), ReadAll(paths.General), ReadAll(paths.Work),
                                 ReadAll(paths.Emotions)};
    Save();
    const std::string second[] = {ReadAll(paths.Text), ReadAll(paths.General), ReadAll(paths.Work),
                                  ReadAll(paths.Emotions)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i], second[i]) << "file " << i;
    }
}

TEST_F(SaveTest, AMissingResultsFolderIsCreatedWithItsParents) {
    // This removes the temporary folder itself, not just Results, so SaveReport must create more
    // than one level of folders.
    fs::remove_all(folder);
    Save();
    EXPECT_EQ(ReadAll(report::TOutputFolder(Results()).Report("11111.Milman").Text), expectedText);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Results"), fs::directory_iterator()),
              4);
}

TEST_F(SaveTest, AResultsFolderThatCannotBeMadeFailsNamingTheFileAndTheCause) {
    const fs::path results = folder / "Results";
    // The paths are taken while Results is still a folder; the expected message names the text
    // file, the first one written.
    const report::TReportPaths paths = report::TOutputFolder(Results()).Report("11111.Milman");
    fs::remove_all(results);
    // A plain file at the Results path makes folder creation fail with "Not a directory", and the
    // file's content must survive.
    std::ofstream(results) << "x"; // a file where the folder should be
    try {
        Save();
        FAIL() << "no exception";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + paths.Text + ": Not a directory");
    }
    EXPECT_EQ(ReadAll(results), "x");
}

TEST_F(SaveTest, AReadOnlyResultsFolderFailsAndKeepsTheEarlierReport) {
    // Root ignores the folder's permissions, so the refusal this test needs would not happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder; the injected-fault tests cover "
                        "a failing write";
    }
    Save();
    const report::TReportPaths paths = report::TOutputFolder(Results()).Report("11111.Milman");
    const std::string earlier = ReadAll(paths.Text);
    const fs::path results = folder / "Results";
    // With read and search but no write permission, the folder can be listed but no file can be
    // created in it.
    fs::permissions(results, fs::perms::owner_read | fs::perms::owner_exec);
    // A changed first line makes the new text differ, so an overwritten text file would show.
    lines[0] = QStringLiteral("changed");
    std::string message;
    try {
        Save();
    } catch (const platform::EFCreateError& e) {
        message = e.Message();
    }
    // Permissions are restored before the checks so the temporary folder can still be removed
    // afterwards.
    fs::permissions(results, fs::perms::owner_all);
    EXPECT_EQ(message, "Cannot create file " + paths.Text + ": Permission denied");
    EXPECT_EQ(ReadAll(paths.Text), earlier);
}

// A failure at any of the four files leaves all four earlier files as they were.
TEST_F(SaveTest, AFailureAnywhereKeepsTheWholeEarlierReport) {
    Save();
    const report::TReportPaths paths = report::TOutputFolder(Results()).Report("11111.Milman");
    const std::string names[] = {paths.Text, paths.General, paths.Work, paths.Emotions};
    std::string earlier[4];
    for (int i = 0; i < 4; ++i) {
        earlier[i] = ReadAll(names[i]);
    }
    // The new report differs in its text and in every picture.
    lines[0] = QStringLiteral("changed");
    const record::TLoadedRecord record = record::LoadSampleRecord();
    // Each score becomes 13 minus itself, which changes every chart, so any picture written over
    // would differ from the earlier one.
    record::TMotivationalProfile other = record.Profile;
    for (std::int32_t& score : other) {
        score = 13 - score;
    }
    profile::PlotProfile(charts, other, QStringLiteral("another respondent"));

    const auto expectFailure = [&](const std::string& message) {
        try {
            Save();
            ADD_FAILURE() << "no exception";
        } catch (const platform::EFCreateError& e) {
            EXPECT_EQ(e.Message(), message);
        }
        for (int i = 0; i < 4; ++i) {
            // A folder standing at a file's path reads as empty, which matches earlier[2] after it
            // is cleared below.
            const std::string now = fs::is_directory(names[i]) ? "" : ReadAll(names[i]);
            EXPECT_TRUE(now == earlier[i]) << names[i] << " was changed";
        }
        // Four entries mean no temporary file remains after the failed save.
        EXPECT_EQ(
            std::distance(fs::directory_iterator(folder / "Results"), fs::directory_iterator()), 4)
            << "a temporary file was left behind";
    };
    // Each file is written with one write: the n-th write fails at the n-th file.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(names[n - 1]);
        // The n-th write fails with ENOSPC. In the order text, general, work, emotions, n = 3
        // fails at the work picture after two files were already written, yet nothing may be
        // replaced.
        const platform::TWriteFaultScope faults({n, ENOSPC, {}, {}});
        expectFailure("Cannot create file " + names[n - 1] + ": No space left on device");
    }
    // A folder standing where the work/study picture goes cannot be replaced.
    fs::remove(paths.Work);
    // A folder now stands where the work picture goes, so the save fails when it tries to put that
    // file in place.
    fs::create_directory(paths.Work);
    // The earlier work picture is gone, and the folder reads as "" in expectFailure.
    earlier[2].clear();
    expectFailure("Cannot create file " + paths.Work + ": Is a directory");
}

TEST_F(SaveTest, ThePicturesAloneAreSavesPicturesAndOneUnit) {
    Save();
    const report::TReportPaths saved = report::TOutputFolder(Results()).Report("11111.Milman");
    const report::TReportPaths group = report::TOutputFolder(Results()).Report("group");
    // TakeReport captures the three chart images that SaveReport writes, so the GIFs under "group"
    // can be compared with those already saved.
    const report::TReportContent content = report::TakeReport(lines, charts);
    const auto writePictures = [&group](const QImage& general, const QImage& work,
                                        const QImage& emotions) {
        platform::TAtomicFileSet files;
        report::AddChartPictures(files, group, general, work, emotions);
        // Files added to the set are written by Commit, which throws on failure; no text file is
        // added, as the check on group.Text shows.
        files.Commit();
    };
    writePictures(content.General, content.Work, content.Emotions);
    EXPECT_FALSE(fs::exists(group.Text));
    const std::string names[] = {group.General, group.Work, group.Emotions};
    const std::string earlier[] = {ReadAll(group.General), ReadAll(group.Work),
                                   ReadAll(group.Emotions)};
    EXPECT_EQ(earlier[0], ReadAll(saved.General));
    EXPECT_EQ(earlier[1], ReadAll(saved.Work));
    EXPECT_EQ(earlier[2], ReadAll(saved.Emotions));

    // Other pictures, whose last write fails: the first two stay as they were.
    QImage blank(content.General.size(), QImage::Format_RGB32);
    // White pictures differ from the charts, so a group picture that was replaced would show.
    blank.fill(Qt::white);
    // The third write is the emotions picture; the first two are written, but they must not
    // replace the earlier group pictures.
    const platform::TWriteFaultScope faults({3, ENOSPC, {}, {}});
    try {
        writePictures(blank, blank, blank);
        ADD_FAILURE() << "no exception";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot create file " + group.Emotions + ": No space left on device");
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ReadAll(names[i]) == earlier[i]) << names[i] << " was changed";
    }
    // Seven entries are the four report files and the three group pictures, with no temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Results"), fs::directory_iterator()),
              7)
        << "a temporary file was left behind";
}

TEST_F(SaveTest, NamesAtTheFileSystemsLimitSave) {
    // NAME_MAX for the folder's file system bounds a single file name in bytes.
    const long limit = ::pathconf(Results().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    // ".Ож.gif" is the longest ending: 9 bytes.
    const std::string base(static_cast<std::size_t>(limit) - 9, 'b');
    report::SaveReport(Results(), base, lines, charts);
    const report::TReportPaths paths = report::TOutputFolder(Results()).Report(base);
    EXPECT_EQ(fs::path(paths.General).filename().string().size(), static_cast<std::size_t>(limit));
    EXPECT_EQ(ReadAll(paths.Text), expectedText);
    // Even with a name at the limit, the saved GIF must match the chart, and no temporary file may
    // remain.
    EXPECT_TRUE(DecodeGif(paths.General) ==
                charts.ChartOg->RenderClient().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Results"), fs::directory_iterator()),
              4);
}

// A respondent's code names a file as it stands where every system takes it;
// else what some system refuses becomes '_', and a hash of the code keeps two
// codes from sharing a file.
TEST(CodeFileName, KeepsACodeAndMakesTheRestSafeAndDistinct) {
    // These stay as they are. "COM" and "CONS" are kept even though "con" and "Com7.x" below are
    // changed.
    const std::pair<std::string, std::string> kept[] = {
        {"X77", "X77"}, {"Иванов-3", "Иванов-3"}, {".hidden", ".hidden"},
        {"a b", "a b"}, {"COM", "COM"},           {"CONS", "CONS"}};
    for (const auto& [code, name] : kept) {
        EXPECT_EQ(report::CodeFileName(code), name) << code;
    }
    const std::pair<std::string, std::string> changed[] = {
        {"a/b\\c", "a_b_c~"},
        {"..", "..~"},
        {"x.", "x.~"},
        {"x ", "x ~"},
        {"", "~"},
        {"a:b*?\"<>|", "a_b______~"},
        {"tab\there", "tab_here~"},
        {"con", "con~"},
        {"Com7.x", "Com7.x~"},
    };
    for (const auto& [code, prefix] : changed) {
        const std::string name = report::CodeFileName(code);
        EXPECT_EQ(name.substr(0, prefix.size()), prefix) << code;
        EXPECT_EQ(name.size(), prefix.size() + 8) << code;
    }
    // '/' and '\\' both become '_', but the trailing 8 characters keep the two names apart.
    EXPECT_NE(report::CodeFileName("a/b"), report::CodeFileName("a\\b"));
    // A long code is cut on a character's boundary.
    EXPECT_EQ(report::CodeFileName(std::string(120, 'x')).size(), 100U + 9U);
    // Sixty 'Ж' are 120 bytes in UTF-8, two bytes each, so an odd cut would split a character.
    std::string cyrillic;
    for (int i = 0; i < 60; ++i) {
        cyrillic += "Ж";
    }
    const std::string cut = report::CodeFileName(cyrillic);
    // Taking off the 9 bytes of '~' and its 8 characters leaves the kept part of the code, which
    // must be an even number of bytes.
    EXPECT_EQ((cut.size() - 9) % 2, 0U) << cut;
    // The history page's stem is the same file name under "history/".
    EXPECT_EQ(report::HistoryPageStem("X77"), "history/X77");
}
