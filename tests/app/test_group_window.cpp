// The group window on real folders: the mean profile against the batch tool's
// summary of the same folder, what the window shows after reading, the
// comparisons of two groups and two sessions, and the files it writes.
#include "analysis/Tables.h"
#include "app/GroupCharts.h"
#include "app/GroupModel.h"
#include "app/GroupTables.h"
#include "app/GroupWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolSupport.h"

#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

namespace fs = std::filesystem;

// Writes `count` records with codes first..first+count-1 under `folder`
// (every third in a sub-folder); returns their profiles in code order.
std::vector<record::TMotivationalProfile> WriteGroup(const fs::path& folder, int first, int count,
                                                     unsigned seed) {
    // The engine is seeded with `seed`, so one seed gives the same sequence of draws and the same
    // group on every run.
    std::mt19937 random(seed);
    std::vector<record::TMotivationalProfile> profiles;
    for (int i = 0; i < count; ++i) {
        const std::string code = std::to_string(first + i);
        profiles.push_back(toolsupport::RandomProfile(random));
        // The day is "1" followed by i % 9, so the days run 10 to 18 and then repeat every nine
        // records; for example, i = 4 gives day 14.
        const std::string tested = "1" + std::to_string(i % 9) + ".03.2024 09:30:00";
        // Records with i % 3 == 2 go into more/, so nine records put i = 2, 5 and 8 there; with
        // first = 200, record i = 4 is r204.Result at the top level.
        toolsupport::WriteAll(folder / (i % 3 == 2 ? "more/" : "") / ("r" + code + ".Result"),
                              toolsupport::RecordText(std::string("Код: ")
                                                          .append(code)
                                                          .append("  Имя: Имя")
                                                          .append(code)
                                                          .append("  Дата ПФО: ")
                                                          .append(tested),
                                                      profiles.back()));
    }
    return profiles;
}

// The fixture keeps no main window: opened_ takes the path the window hands to its open callback.
class GroupWindow : public toolsupport::TToolTest {
protected:
    // Qt's test mode points the standard locations at test folders, away from the user's own.
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    // A window that has read `group` whole.
    std::unique_ptr<app::TGroupWindow> Read(const fs::path& group) {
        // The callback only stores the path it is given, which the Enter check reads back.
        auto window =
            std::make_unique<app::TGroupWindow>([this](const std::string& p) { opened_ = p; });
        window->OpenFolder(group.string());
        // The wait gives up after 30 s; the failure is recorded but the window is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
        // In these tests this call follows reading and each filter change before any shown
        // statistics are checked.
        window->UpdateSummaryNow();
        return window;
    }
    std::string opened_;
};

TEST_F(GroupWindow, MeanProfileEqualsTheBatchToolsSummary) {
    const fs::path group = folder / "group";
    // 37 records with codes 1000..1036 from seed 11, twelve of them in more/.
    WriteGroup(group, 1000, 37, 11);
    // The batch tool reads the same folder, sub-folder included, and writes its summary into out/.
    const toolsupport::TRun run =
        toolsupport::RunTool(folder, {"-o", (folder / "out").string(), "--quiet", group.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto summary = toolsupport::ParseCsv(toolsupport::ReadAll(folder / "out/summary.csv"));
    // A header and one row per score: summary row i + 1 matches shown score i, with n in column 1
    // and the mean in column 2.
    ASSERT_EQ(summary.size(), 33U);
    ASSERT_EQ(summary[0][2], "mean");

    const auto window = Read(group);
    const analysis::TScoreStatistics& shown = window->ShownStatistics();
    ASSERT_EQ(shown.Count(), 37U);
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(summary[i + 1][1], "37");
        EXPECT_DOUBLE_EQ(*shown.Mean(i), std::stod(summary[i + 1][2])) << summary[i + 1][0];
    }
    // The charts draw those means: the first ideal point is the first mean.
    const profile::TProfileModels& models = window->Charts().Models().First;
    // SeriesE's point 3 is drawn from index 31, the last of the 32 means.
    EXPECT_DOUBLE_EQ(models.SeriesOgId->YValue(0), *shown.Mean(0));
    EXPECT_DOUBLE_EQ(models.SeriesE->YValue(3), *shown.Mean(31));
}

TEST_F(GroupWindow, ShowsTheRecordsReadListsTheOthersAndOverlaysTheCurrentRow) {
    const fs::path group = folder / "Отдел";
    // Nine records with codes 200..208; bad.RESULT has an upper-case extension yet is still tried,
    // fails, and becomes the single not-read line while n stays 9.
    const auto profiles = WriteGroup(group, 200, 9, 5);
    toolsupport::WriteAll(group / "more/bad.RESULT", "not a record\n");
    const auto window = Read(group);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Group: Отдел — n = 9"));
    const QStringList notRead = window->NotReadLines();
    ASSERT_EQ(notRead.size(), 1);
    EXPECT_TRUE(
        notRead[0].startsWith(QString::fromStdString((group / "more/bad.RESULT").string())));

    // The current row's profile over the means, dashed; without one, the means alone.
    const profile::TComparisonModels& models = window->Charts().Models();
    EXPECT_FALSE(models.Second.SeriesOgId->Settings().Visible);
    // Only Имя204 matches, which is record i = 4, so its scores are profiles[4].
    window->Filter().SetText(QStringLiteral("Имя204"));
    window->UpdateSummaryNow();
    ASSERT_EQ(window->Filter().rowCount(), 1);
    window->Table().setCurrentIndex(window->Filter().index(0, 0));
    EXPECT_TRUE(models.Second.SeriesOgId->Settings().Visible);
    EXPECT_TRUE(models.Second.SeriesOgId->Settings().LineDashed);
    // Point 2 of SeriesPaRe carries score 23 of the current row's profile.
    EXPECT_EQ(models.Second.SeriesPaRe->YValue(2), profiles[4][23]);
    EXPECT_EQ(window->Statistics().rowCount(), 32);

    // Enter opens the record in the main window.
    emit window->Table().activated(window->Table().currentIndex());
    // The activated signal is emitted as Enter would, so the callback receives the row's file
    // path.
    EXPECT_EQ(opened_, (group / "r204.Result").string());
}

TEST_F(GroupWindow, ComparesTwoGroupsAndTwoSessionsAsTheLibraryDoes) {
    const fs::path group = folder / "first";
    // The first group holds codes 300..311 and the second holds 300..309, so a retest pairs ten
    // codes and leaves 310 and 311 unpaired.
    WriteGroup(group, 300, 12, 21);
    WriteGroup(folder / "second", 300, 10, 22); // codes 300..309 again, then none
    const auto window = Read(group);

    window->Filter().SetText(QStringLiteral("more/"));
    // A takes the rows shown under "more/": i = 2, 5, 8 and 11, four records.
    window->SetAsA();
    window->Filter().SetText({});
    window->Table().selectRow(0);
    // A single selected row does not narrow B, so B is all twelve records, the same set the
    // expected table is built from.
    window->SetAsB(); // one row selected: every row shown
    window->Compare();
    ASSERT_EQ(window->View(), app::TGroupWindow::TView::Compare);
    const std::vector<analysis::TRespondent> all = window->Filter().ShownRecords();
    std::vector<analysis::TRespondent> a;
    std::copy_if(all.begin(), all.end(), std::back_inserter(a),
                 [](const auto& r) { return r.File.find("/more/") != std::string::npos; });
    app::TStatisticsModel expected;
    // The expected table comes straight from the library on the same a and all; after the row
    // counts, only row 7 is compared cell by cell.
    expected.SetTable(analysis::CompareTable(analysis::CompareAllScores(a, all)));
    ASSERT_EQ(window->Statistics().rowCount(), expected.rowCount());
    for (int column = 0; column < expected.columnCount(); ++column) {
        EXPECT_EQ(window->Statistics().index(7, column).data(), expected.index(7, column).data());
    }

    window->OpenRetestFolder((folder / "second").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    ASSERT_EQ(window->View(), app::TGroupWindow::TView::Retest);
    EXPECT_TRUE(window->StudyText().contains(QStringLiteral("10 pairs")));
    EXPECT_TRUE(window->StudyText().contains(QStringLiteral("2 records unpaired")));
    window->ShowGroupView();
    EXPECT_EQ(window->View(), app::TGroupWindow::TView::Group);
}

TEST_F(GroupWindow, ExportsTheRowsShownWithOrWithoutNamesAndWritesThePage) {
    const fs::path group = folder / "g";
    // Six records with codes 400..405; more/ holds i = 2 and 5, codes 402 and 405, so the filter
    // shows two rows with 402 first.
    WriteGroup(group, 400, 6, 9);
    const auto window = Read(group);
    window->Filter().SetText(QStringLiteral("more/"));

    window->ExportRows((folder / "named.csv").string(), app::TGroupFileKind::Csv);
    const auto named = toolsupport::ParseCsv(toolsupport::ReadAll(folder / "named.csv"));
    ASSERT_EQ(named.size(), 3U); // the header and the two rows shown
    EXPECT_EQ(named[0][0], "file");
    EXPECT_NE(std::find(named[0].begin(), named[0].end(), "name"), named[0].end());

    // With codes only, the file, name and identification columns are dropped and the code becomes
    // the first column.
    window->SetCodesOnly(true);
    window->ExportRows((folder / "codes.csv").string(), app::TGroupFileKind::Csv);
    const auto codes = toolsupport::ParseCsv(toolsupport::ReadAll(folder / "codes.csv"));
    ASSERT_EQ(codes.size(), 3U);
    for (const char* left : {"file", "name", "identification"}) {
        EXPECT_EQ(std::find(codes[0].begin(), codes[0].end(), left), codes[0].end()) << left;
    }
    EXPECT_EQ(codes[1][0], "402");

    for (const auto& [name, kind] :
         {std::pair{"t.xlsx", app::TGroupFileKind::Xlsx}, {"t.sav", app::TGroupFileKind::Sav}}) {
        window->ExportRows((folder / name).string(), kind);
        // The binary formats are checked only for a size above 100 bytes.
        EXPECT_GT(fs::file_size(folder / name), 100U) << name;
    }
    window->WritePdf((folder / "group.pdf").string());
    // A PDF file begins with the bytes "%PDF-".
    EXPECT_EQ(toolsupport::ReadAll(folder / "group.pdf").substr(0, 5), "%PDF-");

    // A file that cannot be written: an exception naming it, nothing left behind.
    EXPECT_THROW(window->ExportRows((folder / "missing/x.csv").string(), app::TGroupFileKind::Csv),
                 std::exception);
    // The failed export must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

} // namespace
