// The Figures window and the reference group through the main window: the
// figures of the record shown as it changes, where its scores stand in a
// group of records without its own file, the page and Save with a group, and
// the group kept across starts, from a folder or from a group window's rows.
#include "app/FiguresWindow.h"
#include "app/MainForm.h"
#include "app/ReferenceGroup.h"
#include "group/GroupWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

namespace fs = std::filesystem;

// A table's cells as shown, row by row.
QStringList Cells(const QTableWidget& table, int row = -1) {
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (row < 0 || r == row) {
                cells << table.item(r, c)->text();
            }
        }
    }
    return cells;
}

// The sample's scores with the first two (general life ideal П and К) set.
record::TMotivationalProfile Profile(int first, int second) {
    record::TMotivationalProfile profile{};
    std::copy(testsupport::kSampleProfile.begin(), testsupport::kSampleProfile.end(),
              profile.begin());
    profile[0] = first;
    profile[1] = second;
    return profile;
}

// Every file in a folder and its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = testsupport::ReadAll(entry.path());
    }
    return files;
}

class Figures : public toolsupport::TToolTest {
protected:
    // Settings of this test alone: the reference group is kept there.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((folder / "settings").string()));
        Start();
    }
    // The program started again: a new main window on the same settings.
    void Start() {
        form_.reset();
        form_ = std::make_unique<app::TForm1>();
        form_->show();
    }
    void WaitForReference() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->Reference().Reading(); }, 30000));
    }
    fs::path Write(const fs::path& path, const record::TMotivationalProfile& profile) {
        toolsupport::WriteAll(
            path,
            toolsupport::RecordText("Код: 1  Имя: Имя  Дата ПФО: 01.03.2024 10:00:00", profile));
        return path;
    }
    // Four records: the group "Отдел" whose first score is 2, 4, 6 and, in
    // "own", the respondent's 5; the second score is 7 in every one.
    fs::path WriteGroup() {
        const fs::path group = folder / "Отдел";
        Write(group / "a.Result", Profile(2, 7));
        Write(group / "more/b.Result", Profile(4, 7));
        Write(group / "more/c.Result", Profile(6, 7));
        return Write(group / "own.Result", Profile(5, 7));
    }

    std::unique_ptr<app::TForm1> form_;
};

TEST_F(Figures, FollowTheRecordShownInAWindowOfTheirOwn) {
    form_->OpenSample();
    const QRect chart = form_->Charts().ChartOg->geometry();
    const QRect text = form_->meInter->geometry();
    form_->mmFigures->trigger();
    app::TFiguresWindow* figures = form_->FiguresWindow();
    ASSERT_NE(figures, nullptr);
    EXPECT_TRUE(figures->isVisible() && figures->isWindow() && !figures->isModal());
    EXPECT_EQ(form_->mmFigures->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(form_->Charts().ChartOg->geometry(), chart);
    EXPECT_EQ(form_->meInter->geometry(), text);

    // The sample: gaps real − ideal, d, level, spread, shape and r per sphere.
    EXPECT_EQ(figures->windowTitle(), QStringLiteral("Figures: 11111.Milman"));
    EXPECT_EQ(Cells(figures->SphereTable(0)),
              (QStringList{"0", "-3", "-2", "-1", "6", "-4", "1", "8.19", "1.29", "0.33", "65.38",
                           "-0.49"}));
    EXPECT_EQ(Cells(figures->SphereTable(1)),
              (QStringList{"-1", "-3", "4", "1", "7", "-5", "4", "10.82", "7.00", "0.19", "109.81",
                           "-0.18"}));
    EXPECT_NEAR(figures->SphereTable(0).item(7, 0)->toolTip().toDouble(), std::sqrt(67.0), 1e-12);
    EXPECT_EQ(figures->Note(), QStringLiteral("No reference group is chosen"));
    EXPECT_FALSE(figures->StandingTable().isVisibleTo(figures));
    for (const QTableWidget* table : figures->findChildren<QTableWidget*>()) {
        EXPECT_FALSE(table->tabKeyNavigation()) << table->objectName().toStdString();
        EXPECT_FALSE(table->accessibleName().isEmpty()) << table->objectName().toStdString();
    }

    // Open, then the next record of the folder: a flat ideal profile has no r.
    record::TMotivationalProfile flat = Profile(5, 5);
    std::fill_n(flat.begin(), 7, 5);
    form_->OpenRecordFile(QString::fromStdString(Write(folder / "a.Result", flat).string()));
    Write(folder / "b.Result", Profile(9, 9));
    EXPECT_EQ(figures->windowTitle(), QStringLiteral("Figures: a"));
    EXPECT_EQ(Cells(figures->SphereTable(0)).mid(10), (QStringList{"0.00", "—"}));
    form_->OpenNeighbourRecord(1);
    EXPECT_EQ(figures->windowTitle(), QStringLiteral("Figures: b"));
    EXPECT_EQ(Cells(figures->SphereTable(0)).first(2), (QStringList{"-3", "-3"}));
    // From the Figures window too: Ctrl+Page Up goes back.
    figures->findChild<QAction*>("actFiguresPrevious")->trigger();
    EXPECT_EQ(figures->windowTitle(), QStringLiteral("Figures: a"));
}

TEST_F(Figures, StandInTheReferenceGroupWithoutTheRecordsOwnFile) {
    const fs::path own = WriteGroup();
    toolsupport::WriteAll(folder / "Отдел/bad.Result", "not a record\n");
    fs::create_directories(folder / "program/Results");
    form_->SetProgramFolder(QString::fromStdString((folder / "program").string() + "/"));
    form_->OpenRecordFile(QString::fromStdString(own.string()));
    form_->Save();
    const auto saved = Files(folder / "program/Results");
    form_->ShowFigures();
    app::TFiguresWindow& figures = *form_->FiguresWindow();

    form_->ChooseReferenceFolder((folder / "Отдел").string());
    EXPECT_EQ(figures.Note(), QStringLiteral("Reading the reference group Отдел…"));
    WaitForReference();
    // Four members, the own file left out: mean 4 and sd 2 of 2, 4, 6; the
    // second score the same in all, so it has no z, T or sten.
    EXPECT_EQ(figures.Note(),
              QStringLiteral("local group: Отдел, n = 3 — not norms, a small group"));
    ASSERT_TRUE(figures.StandingTable().isVisibleTo(&figures));
    EXPECT_EQ(Cells(figures.StandingTable(), 0), (QStringList{"5", "0.50", "55.00", "66.67", "7"}));
    EXPECT_EQ(Cells(figures.StandingTable(), 1), (QStringList{"7", "—", "—", "50.00", "—"}));
    EXPECT_EQ(figures.StandingTable().verticalHeaderItem(0)->text(), QStringLiteral("Ож ид. П"));
    const QStringList notRead = figures.NotReadLines();
    ASSERT_EQ(notRead.size(), 1);
    EXPECT_TRUE(notRead[0].startsWith(
        QString::fromStdString((folder / "Отдел/bad.Result").string()) + QStringLiteral(": ")))
        << notRead[0].toStdString();
    EXPECT_TRUE(
        form_->StatusText().startsWith(QStringLiteral("Reference group Отдел, n = 4, from ")))
        << form_->StatusText().toStdString();

    // The page carries the same standing; Save's files stay as they were.
    const report::TReportPage page = form_->ReportPage();
    ASSERT_TRUE(page.Standing.has_value());
    EXPECT_EQ(page.ReferenceName, "Отдел");
    EXPECT_EQ(page.ReferenceCount, 3U);
    EXPECT_EQ((*page.Standing)[0].Z, 0.5);
    form_->Save();
    EXPECT_EQ(Files(folder / "program/Results"), saved);

    // The sample has no file: every member counts. 6 among 2, 4, 5, 6.
    form_->OpenSample();
    EXPECT_EQ(figures.Note(),
              QStringLiteral("local group: Отдел, n = 4 — not norms, a small group"));
    EXPECT_EQ(Cells(figures.StandingTable(), 0)[3], QStringLiteral("87.50"));

    form_->ClearReferenceGroup();
    EXPECT_EQ(figures.Note(), QStringLiteral("No reference group is chosen"));
    EXPECT_FALSE(figures.StandingTable().isVisibleTo(&figures));
    EXPECT_FALSE(form_->ReportPage().Standing.has_value());
}

TEST_F(Figures, TheReferenceGroupIsKeptAcrossStarts) {
    const fs::path own = WriteGroup();
    form_->ChooseReferenceFolder((folder / "Отдел").string());
    WaitForReference();
    Start();
    EXPECT_TRUE(form_->Reference().Chosen());
    WaitForReference();
    ASSERT_NE(form_->Reference().Group(), nullptr);
    EXPECT_EQ(form_->Reference().Group()->Count(), 4U);
    EXPECT_EQ(form_->Reference().Source().Name, QStringLiteral("Отдел"));

    // A group window's rows shown, through the command of that window.
    form_->OpenGroupFolder((folder / "Отдел").string());
    auto* group = form_->findChild<group::TGroupWindow*>();
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([group] { return !group->Loading(); }, 30000));
    group->findChild<QLineEdit*>("GroupFilterText")->setText(QStringLiteral("more/"));
    group->UpdateSummaryNow();
    auto* use = group->findChild<QAction*>("actUseAsReference");
    ASSERT_TRUE(use != nullptr && use->isEnabled());
    use->trigger();
    const std::vector<std::string> rows = {(folder / "Отдел/more/b.Result").string(),
                                           (folder / "Отдел/more/c.Result").string()};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "chosen" : "read again at start");
        WaitForReference();
        EXPECT_EQ(form_->Reference().Source().Name, QStringLiteral("Отдел [more/]"));
        EXPECT_EQ(form_->Reference().Source().Files, rows);
        ASSERT_NE(form_->Reference().Group(), nullptr);
        EXPECT_EQ(form_->Reference().Group()->Count(), 2U);
        Start();
    }

    form_->ClearReferenceGroup();
    Start();
    EXPECT_FALSE(form_->Reference().Chosen());
    EXPECT_EQ(form_->Reference().Group(), nullptr);
}

} // namespace
