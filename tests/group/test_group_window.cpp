// The group window on real folders: the mean profile against the batch tool's
// summary of the same folder, what the window shows after reading, the
// comparisons of two groups and two sessions, and the files it writes.
#include "analysis/Tables.h"
#include "group/GroupCharts.h"
#include "group/GroupExport.h"
#include "group/GroupModel.h"
#include "group/GroupTables.h"
#include "group/GroupWindow.h"
#include "group/HistoryWindow.h"
#include "study/Reading.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolSupport.h"
#include "ui/PathText.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;

// Writes `count` records with codes first..first+count-1 under `folder`
// (every third in a sub-folder); returns their profiles in code order.
std::vector<record::TMotivationalProfile> WriteGroup(const fs::path& folder, int first, int count,
                                                     unsigned seed) {
    std::mt19937 random(seed);
    std::vector<record::TMotivationalProfile> profiles;
    for (int i = 0; i < count; ++i) {
        const std::string code = std::to_string(first + i);
        profiles.push_back(toolsupport::RandomProfile(random));
        const std::string tested = "1" + std::to_string(i % 9) + ".03.2024 09:30:00";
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

// Selects `rows` of the table as shown, and only them.
void SelectRows(group::TGroupWindow& window, const std::vector<int>& rows) {
    QItemSelectionModel& selection = *window.Table().selectionModel();
    selection.clearSelection();
    for (const int row : rows) {
        selection.select(window.Filter().index(row, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// What a command of the window showed first, dismissed: the folder its file
// dialog started in (or, for the export of a study, the folder it offers),
// or the text of its message box.
struct TShown {
    QString Folder;
    QString Message;
};
TShown Catch(const std::function<void()>& command) {
    TShown shown;
    QTimer timer; // gone with this call, whatever the command shows
    QObject::connect(&timer, &QTimer::timeout, [&shown, &timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (const auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            shown.Folder = dialog->directory().absolutePath();
        } else if (const auto* folder = modal == nullptr
                                            ? nullptr
                                            : modal->findChild<QLineEdit*>("StudyExportFolder")) {
            shown.Folder = folder->text();
        } else if (const auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.Message = box->text();
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            timer.stop();
            dialog->reject();
        }
    });
    timer.start(10);
    command();
    return shown;
}
TShown Trigger(group::TGroupWindow& window, const char* action) {
    return Catch([&window, action] {
        auto* command = window.findChild<QAction*>(action);
        EXPECT_TRUE(command != nullptr && command->isEnabled()) << action;
        if (command != nullptr) {
            command->trigger();
        }
    });
}

// What the window shows of its study: the line under the table, the figures,
// the charts' two profiles, the files not read.
QStringList StudyShown(const group::TGroupWindow& window) {
    QStringList shown{window.windowTitle(), window.StudyText()};
    const group::TStatisticsModel& figures = window.Statistics();
    for (int row = 0; row < figures.rowCount(); ++row) {
        for (int column = 0; column < figures.columnCount(); ++column) {
            shown << figures.index(row, column).data().toString();
        }
    }
    const profile::TComparisonModels& charts = window.Charts().Models();
    shown << charts.First.ModelOg->Settings().Foot;
    for (const profile::TProfileModels* models : {&charts.First, &charts.Second}) {
        for (const chart::TChartSeries* series :
             {models->SeriesOgId, models->SeriesOgRe, models->SeriesPaId, models->SeriesPaRe,
              models->SeriesE}) {
            for (int i = 0; i < series->Count(); ++i) {
                shown << QString::number(series->YValue(i)) + QLatin1Char(' ') + series->Label(i);
            }
        }
    }
    return shown + window.NotReadLines();
}

class GroupWindow : public toolsupport::TToolTest {
protected:
    // Settings of this test alone: the window keeps its last folder there, and
    // tests that run at the same time must not see each other's.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((folder / "settings").string()));
    }

    // A window that has read `group` whole.
    std::unique_ptr<group::TGroupWindow> Read(const fs::path& group) {
        auto window =
            std::make_unique<group::TGroupWindow>([this](const std::string& p) { opened_ = p; });
        window->OpenFolder(group.string());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
        window->UpdateSummaryNow();
        return window;
    }
    std::string opened_;
};

TEST_F(GroupWindow, MeanProfileEqualsTheBatchToolsSummary) {
    const fs::path group = folder / "group";
    WriteGroup(group, 1000, 37, 11);
    const toolsupport::TRun run =
        toolsupport::RunTool(folder, {"-o", (folder / "out").string(), "--quiet", group.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto summary = toolsupport::ParseCsv(toolsupport::ReadAll(folder / "out/summary.csv"));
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
    EXPECT_DOUBLE_EQ(models.SeriesOgId->YValue(0), *shown.Mean(0));
    EXPECT_DOUBLE_EQ(models.SeriesE->YValue(3), *shown.Mean(31));
    // A screen reader hears those means, to two decimals, and the group's n.
    chart::TChart* general = window->Charts().Charts()[0];
    general->grab();
    const QString description =
        QAccessible::queryAccessibleInterface(general)->text(QAccessible::Description);
    const double first = *shown.Mean(0);
    const QString mean = first == std::round(first) ? QString::number(first, 'f', 0)
                                                    : QString::number(first, 'f', 2);
    EXPECT_TRUE(description.contains(QStringLiteral("П ") + mean)) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QStringLiteral("n = 37"))) << description.toStdString();
}

TEST_F(GroupWindow, ShowsTheRecordsReadListsTheOthersAndOverlaysTheCurrentRow) {
    const fs::path group = folder / "Отдел";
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
    window->Filter().SetText(QStringLiteral("Имя204"));
    window->UpdateSummaryNow();
    ASSERT_EQ(window->Filter().rowCount(), 1);
    window->Table().setCurrentIndex(window->Filter().index(0, 0));
    EXPECT_TRUE(models.Second.SeriesOgId->Settings().Visible);
    EXPECT_TRUE(models.Second.SeriesOgId->Settings().LineDashed);
    EXPECT_EQ(models.Second.SeriesPaRe->YValue(2), profiles[4][23]);
    EXPECT_EQ(window->Statistics().rowCount(), 32);

    // Enter opens the record in the main window.
    emit window->Table().activated(window->Table().currentIndex());
    EXPECT_EQ(opened_, (group / "r204.Result").string());
}

TEST_F(GroupWindow, ComparesTwoGroupsAndTwoSessionsAsTheLibraryDoes) {
    const fs::path group = folder / "first";
    WriteGroup(group, 300, 12, 21);
    WriteGroup(folder / "second", 300, 10, 22); // codes 300..309 again, then none
    const auto window = Read(group);

    window->Filter().SetText(QStringLiteral("more/"));
    window->SetAsA(); // no row selected: every row shown
    window->Filter().SetText({});
    const std::vector<analysis::TRespondent> all = window->Filter().ShownRecords();
    std::vector<analysis::TRespondent> a, b;
    std::vector<int> rowsOfB;
    for (std::size_t row = 0; row < all.size(); ++row) {
        const bool inMore = all[row].File.find("/more/") != std::string::npos;
        (inMore ? a : b).push_back(all[row]);
        if (!inMore) {
            rowsOfB.push_back(static_cast<int>(row));
        }
    }
    SelectRows(*window, rowsOfB);
    window->SetAsB(); // the rows selected, which A does not hold
    window->Compare();
    ASSERT_EQ(window->View(), group::TGroupWindow::TView::Compare);
    group::TStatisticsModel expected;
    expected.SetReading(study::CompareReading(analysis::CompareAllScores(a, b)));
    ASSERT_EQ(window->Statistics().rowCount(), expected.rowCount());
    for (int column = 0; column < expected.columnCount(); ++column) {
        EXPECT_EQ(window->Statistics().index(7, column).data(), expected.index(7, column).data());
    }

    window->OpenRetestFolder((folder / "second").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    ASSERT_EQ(window->View(), group::TGroupWindow::TView::Retest);
    EXPECT_TRUE(window->StudyText().contains(QStringLiteral("10 pairs")));
    EXPECT_TRUE(window->StudyText().contains(QStringLiteral("2 records unpaired")));
    window->ShowGroupView();
    EXPECT_EQ(window->View(), group::TGroupWindow::TView::Group);
}

TEST_F(GroupWindow, ExportsTheRowsShownWithOrWithoutNamesAndWritesThePage) {
    const fs::path group = folder / "g";
    WriteGroup(group, 400, 6, 9);
    const auto window = Read(group);
    window->Filter().SetText(QStringLiteral("more/"));

    window->ExportRows((folder / "named.csv").string(), tables::TTableFormat::Csv);
    const auto named = toolsupport::ParseCsv(toolsupport::ReadAll(folder / "named.csv"));
    ASSERT_EQ(named.size(), 3U); // the header and the two rows shown
    EXPECT_EQ(named[0][0], "file");
    EXPECT_NE(std::find(named[0].begin(), named[0].end(), "name"), named[0].end());

    window->SetCodesOnly(true);
    window->ExportRows((folder / "codes.csv").string(), tables::TTableFormat::Csv);
    const auto codes = toolsupport::ParseCsv(toolsupport::ReadAll(folder / "codes.csv"));
    ASSERT_EQ(codes.size(), 3U);
    for (const char* left : {"file", "name", "identification"}) {
        EXPECT_EQ(std::find(codes[0].begin(), codes[0].end(), left), codes[0].end()) << left;
    }
    EXPECT_EQ(codes[1][0], "402");

    for (const auto& [name, kind] :
         {std::pair{"t.xlsx", tables::TTableFormat::Xlsx}, {"t.sav", tables::TTableFormat::Sav}}) {
        window->ExportRows((folder / name).string(), kind);
        EXPECT_GT(fs::file_size(folder / name), 100U) << name;
    }
    window->WritePdf((folder / "group.pdf").string());
    EXPECT_EQ(toolsupport::ReadAll(folder / "group.pdf").substr(0, 5), "%PDF-");
    // The status bar's message is heard as a notification that shows.
    const auto* announcement = window->statusBar()->findChild<QWidget*>("StatusAnnouncement");
    ASSERT_NE(announcement, nullptr);
    EXPECT_FALSE(announcement->isHidden());
    EXPECT_EQ(announcement->accessibleName(), window->statusBar()->currentMessage());
    EXPECT_TRUE(announcement->accessibleName().startsWith(QStringLiteral("Wrote ")));

    // A file that cannot be written: an exception naming it, nothing left behind.
    EXPECT_THROW(window->ExportRows((folder / "missing/x.csv").string(), tables::TTableFormat::Csv),
                 std::exception);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Groups that share a record are not independent: Compare names one and
// leaves the window as it was.
TEST_F(GroupWindow, CompareRefusesGroupsThatShareARecord) {
    const fs::path group = folder / "g";
    WriteGroup(group, 500, 8, 3);
    const auto window = Read(group);
    const std::vector<analysis::TRespondent> all = window->Filter().ShownRecords();
    struct Case {
        const char* name;
        std::vector<int> a, b;
        int shared; // the row named, or -1 when Compare goes ahead
        int count;  // how many records A and B share
    };
    const Case cases[] = {
        {"overlapping selections", {0, 1, 2, 3, 4}, {3, 4, 5, 6, 7}, 3, 2},
        {"one row selected: every row, twice", {2}, {5}, 0, 8},
        {"B inside A", {}, {6, 7}, 6, 2},
        {"apart", {0, 1, 2}, {3, 4, 5, 6, 7}, -1, 0},
    };
    for (const Case& c : cases) {
        window->ShowGroupView();
        SelectRows(*window, c.a);
        window->SetAsA();
        SelectRows(*window, c.b);
        window->SetAsB();
        if (c.shared < 0) {
            EXPECT_NO_THROW(window->Compare()) << c.name;
            EXPECT_EQ(window->View(), group::TGroupWindow::TView::Compare) << c.name;
            continue;
        }
        try {
            window->Compare();
            ADD_FAILURE() << c.name << ": compared";
        } catch (const std::runtime_error& e) {
            const std::string file = all[static_cast<std::size_t>(c.shared)].File;
            const std::string more =
                c.count == 1 ? " is" : " and " + std::to_string(c.count - 1) + " more records are";
            EXPECT_EQ(std::string(e.what()),
                      file + more + " in both groups A and B: a record can be in one of them only")
                << c.name;
            // Told before, when B was set.
            EXPECT_TRUE(window->StudyText().contains(
                QStringLiteral("%1 records are in both A and B").arg(c.count)))
                << c.name;
        }
        EXPECT_EQ(window->View(), group::TGroupWindow::TView::Group) << c.name;
    }
}

// A Retest… cancelled while its folder is read keeps the retest shown before
// whole: its folder's name, its figures and charts, the files not read.
TEST_F(GroupWindow, ACancelledRetestLeavesTheWindowAsItWas) {
    const fs::path group = folder / "first";
    WriteGroup(group, 300, 12, 21);
    WriteGroup(folder / "second", 300, 10, 22);
    WriteGroup(folder / "third", 305, 40, 23);
    toolsupport::WriteAll(folder / "third/bad.Result", "not a record\n");
    const auto window = Read(group);
    window->OpenRetestFolder((folder / "second").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    ASSERT_EQ(window->View(), group::TGroupWindow::TView::Retest);
    const QStringList before = StudyShown(*window);
    ASSERT_TRUE(before[1].contains(QStringLiteral("second"))) << before[1].toStdString();

    window->OpenRetestFolder((folder / "third").string());
    window->CancelLoading();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    EXPECT_EQ(window->View(), group::TGroupWindow::TView::Retest);
    EXPECT_EQ(StudyShown(*window), before);

    // The page written is the retest shown, its sessions named by their
    // folders' names, never by a path.
    window->WritePdf((folder / "retest.pdf").string());
    EXPECT_EQ(toolsupport::ReadAll(folder / "retest.pdf").substr(0, 5), "%PDF-");
    if (toolsupport::ProgramExists("pdftotext")) {
        const std::string text = toolsupport::PdfText(folder / "retest.pdf");
        EXPECT_NE(text.find("second"), std::string::npos) << text;
        EXPECT_EQ(text.find(folder.filename().string()), std::string::npos) << text;
    }
    EXPECT_EQ(StudyShown(*window), before);

    // From the comparison of two groups too: it stays, the retest unread.
    SelectRows(*window, {0, 1});
    window->SetAsA();
    SelectRows(*window, {2, 3});
    window->SetAsB();
    window->Compare();
    const QStringList compared = StudyShown(*window);
    window->OpenRetestFolder((folder / "third").string());
    window->CancelLoading();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    EXPECT_EQ(window->View(), group::TGroupWindow::TView::Compare);
    EXPECT_EQ(StudyShown(*window), compared);
}

// Nothing to write is refused, saying why, before any file dialog: an earlier
// file of the same name stays as it was.
TEST_F(GroupWindow, RefusesToWriteEmptyTablesAndKeepsEarlierFiles) {
    const fs::path group = folder / "first";
    WriteGroup(group, 300, 6, 31);
    WriteGroup(folder / "others", 900, 4, 32); // no code of the first session
    const auto window = Read(group);
    for (const char* name : {"scores.csv", "group.pdf", "retest.pdf"}) {
        toolsupport::WriteAll(folder / name, "earlier");
    }
    const auto refused = [&](const std::function<void()>& command, const char* reason) {
        try {
            command();
            ADD_FAILURE() << "written: " << reason;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), reason);
        }
    };

    window->OpenRetestFolder((folder / "others").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    ASSERT_EQ(window->View(), group::TGroupWindow::TView::Retest);
    const char* const noPairs = "The retest paired no records by code: there is no page to write";
    refused([&] { window->WritePdf((folder / "retest.pdf").string()); }, noPairs);
    const TShown shown = Trigger(*window, "actGroupPdf");
    EXPECT_TRUE(shown.Folder.isEmpty()) << "a file dialog opened";
    EXPECT_TRUE(shown.Message.contains(QString::fromUtf8(noPairs))) << shown.Message.toStdString();

    window->ShowGroupView();
    window->Filter().SetText(QStringLiteral("no such record"));
    refused(
        [&] { window->ExportRows((folder / "scores.csv").string(), tables::TTableFormat::Csv); },
        "No rows are shown: there is nothing to export");
    refused([&] { window->WritePdf((folder / "group.pdf").string()); },
            "No rows are shown: there is no page to write");

    for (const char* name : {"scores.csv", "group.pdf", "retest.pdf"}) {
        EXPECT_EQ(toolsupport::ReadAll(folder / name), "earlier") << name;
    }
}

// The files of a study written twice are the same but for the time of
// writing: a workbook's creation time, an SPSS file's header date and time,
// a page's printing line.
void ExpectSameStudyFiles(const fs::path& written, const fs::path& expected) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(expected)) {
        names.insert(entry.path().filename().string());
    }
    std::set<std::string> writtenNames;
    for (const auto& entry : fs::directory_iterator(written)) {
        writtenNames.insert(entry.path().filename().string());
    }
    ASSERT_EQ(writtenNames, names);
    for (const std::string& name : names) {
        const fs::path a = written / name;
        const fs::path b = expected / name;
        const std::string ending = fs::path(name).extension().string();
        if (ending == ".xlsx") {
            const toolsupport::TShellRun same = toolsupport::RunShell(
                "python3 -c 'import sys, zipfile\n"
                "a, b = (zipfile.ZipFile(p) for p in sys.argv[1:])\n"
                "names = [n for n in a.namelist() if n != \"docProps/core.xml\"]\n"
                "sys.exit(names != [n for n in b.namelist() if n != \"docProps/core.xml\"] or "
                "any(a.read(n) != b.read(n) for n in names))' " +
                toolsupport::ShellQuote(a.string()) + " " + toolsupport::ShellQuote(b.string()));
            EXPECT_EQ(same.Status, 0) << name;
        } else if (ending == ".pdf") {
            if (toolsupport::ProgramExists("pdftotext")) {
                const auto text = [](const fs::path& pdf) {
                    const std::string all = toolsupport::PdfText(pdf);
                    return all.substr(0, all.find("Напечатано:"));
                };
                EXPECT_FALSE(text(b).empty()) << name;
                EXPECT_EQ(text(a), text(b)) << name;
            }
        } else {
            std::string bytesA = toolsupport::ReadAll(a);
            std::string bytesB = toolsupport::ReadAll(b);
            if (ending == ".sav" && bytesA.size() > 109 && bytesB.size() > 109) {
                // The header's creation date (9 bytes) and time (8) at offset 92.
                bytesA.replace(92, 17, 17, ' ');
                bytesB.replace(92, 17, 17, ' ');
            }
            EXPECT_TRUE(bytesA == bytesB) << name;
        }
    }
}

// Two folders compared, and two sessions, in the window and with
// milman-report: the same tables and the same pages, each side named by its
// folder's name.
TEST_F(GroupWindow, WritesTheStudyAsTheBatchToolDoes) {
    WriteGroup(folder / "teachers", 100, 9, 41);
    WriteGroup(folder / "managers", 300, 12, 42);
    WriteGroup(folder / "june", 300, 10, 43); // codes 300..309 of the managers again
    const tables::TTableFormats all{true, true, true};

    auto window = Read(folder / "teachers");
    window->SetAsA();
    window->OpenFolder((folder / "managers").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    window->UpdateSummaryNow();
    window->SetAsB(); // A stays: a group is kept when another folder is opened
    EXPECT_EQ(window->GroupLabel(0), QStringLiteral("teachers"));
    EXPECT_EQ(window->GroupLabel(1), QStringLiteral("managers"));
    window->Compare();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Compare: teachers (n = 9) and managers (n = 12)"));
    window->ExportStudy((folder / "window-compare").string(), all);
    window->WritePdf((folder / "window-compare/compare.pdf").string());

    window->ShowGroupView();
    window->OpenRetestFolder((folder / "june").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    ASSERT_EQ(window->View(), group::TGroupWindow::TView::Retest);
    window->ExportStudy((folder / "window-retest").string(), all);
    window->WritePdf((folder / "window-retest/retest.pdf").string());
    // The records left without a pair are listed, each with why.
    const QStringList lines = window->NotReadLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString& line) {
                                return line.contains(QStringLiteral("code 310 is not in june"));
                            }),
              1)
        << lines.join(QLatin1Char('\n')).toStdString();

    for (const auto& [run, inputs] :
         {std::pair{"compare", std::vector<std::string>{"teachers", "managers"}},
          {"retest", {"managers", "june"}}}) {
        std::vector<std::string> arguments = {std::string("--") + run, "--pdf",
                                              "--format=csv,xlsx,sav", "-o",
                                              (folder / (std::string("tool-") + run)).string()};
        for (const std::string& input : inputs) {
            arguments.push_back((folder / input).string());
        }
        const toolsupport::TRun tool = toolsupport::RunTool(folder, arguments);
        ASSERT_LE(tool.Status, 1) << tool.Err;
        SCOPED_TRACE(run);
        ExpectSameStudyFiles(folder / (std::string("window-") + run),
                             folder / (std::string("tool-") + run));
    }
}

// Folder… starts in the folder read last, Retest… beside it (a second
// session is a sibling folder), Export… and PDF… in the folder written into
// last, or the documents folder before any. A folder whose name is not valid
// UTF-8 has no text a dialog can open, and the dialog would fall back to the
// working folder: the documents folder (or home) stands in.
TEST_F(GroupWindow, DialogsStartWhereTheUserWorks) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString elsewhere = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    ASSERT_NE(elsewhere, QDir::currentPath()) << "the test cannot tell them apart";
    const fs::path named = folder / "Отдел";
    const fs::path unnamed = folder / "\xff\xfe";
    for (const auto& [group, last] :
         {std::pair{named, QString::fromStdString(named.string())}, {unnamed, elsewhere}}) {
        WriteGroup(group, 100, 3, 1);
        const auto window = Read(group);
        ASSERT_EQ(window->Model().rowCount(), 3);
        EXPECT_EQ(group::LastGroupFolder(), last) << group;
        EXPECT_EQ(Trigger(*window, "actRetest").Folder, QString::fromStdString(folder.string()))
            << group;
    }
    const auto window = Read(named);
    const fs::path out = folder / "out";
    fs::create_directories(out);
    for (const QString& expected : {elsewhere, QString::fromStdString(out.string())}) {
        for (const char* action : {"actExport", "actGroupPdf"}) {
            const QString shown = Trigger(*window, action).Folder;
            EXPECT_EQ(shown, expected) << action;
        }
        window->ExportRows((out / "x.csv").string(), tables::TTableFormat::Csv);
    }
}

// A name typed with the ending of a table format gets that format, whatever
// type the dialog shows (CSV by default); a name without one gets the type's.
TEST_F(GroupWindow, ATypedEndingChoosesTheExportFormat) {
    const fs::path group = folder / "group";
    WriteGroup(group, 100, 3, 43);
    const auto window = Read(group);
    struct TCase {
        const char* Typed;
        const char* Written;
        const char* Starts;
    };
    for (const TCase& c :
         {TCase{"managers.sav", "managers.sav", "$FL2"}, TCase{"staff.XLSX", "staff.XLSX", "PK"},
          TCase{"plain.csv", "plain.csv",
                "\xEF\xBB\xBF"
                "file,"},
          TCase{"named", "named.csv",
                "\xEF\xBB\xBF"
                "file,"}}) {
        const group::TExportTarget target = group::ExportTarget(
            QString::fromStdString((folder / c.Typed).string()), tables::kTableFormats.front());
        window->ExportRows(ui::PathBytes(target.Path), target.Format);
        ASSERT_TRUE(fs::exists(folder / c.Written)) << c.Typed;
        EXPECT_EQ(toolsupport::ReadAll(folder / c.Written).substr(0, std::strlen(c.Starts)),
                  c.Starts)
            << c.Typed;
    }
    EXPECT_FALSE(fs::exists(folder / "managers.sav.csv"));
}

// A journal planted in the folder Export… writes into is not obeyed, and the
// user is told in a box, as the window has no terminal: the rows are written
// and the file the journal names stays.
TEST_F(GroupWindow, APlantedJournalInTheExportFolderIsNamedInABox) {
    const fs::path group = folder / "group";
    WriteGroup(group, 100, 3, 41);
    const auto window = Read(group);
    toolsupport::WriteAll(folder / "victim.txt", "victim");
    const fs::path journal = folder / "out" / ".milman-set.Rm0001";
    toolsupport::WriteAll(journal, std::string("milman-set 1\0T\0", 15) +
                                       (folder / "victim.txt").string() + std::string("\0x\0", 3));
    fs::permissions(journal, fs::perms::owner_read | fs::perms::owner_write);

    QString shown;
    QTimer watch; // dismisses the box once the queued note shows it
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->reject();
        }
    });
    watch.start(10);
    window->ExportRows((folder / "out" / "scores.csv").string(), tables::TTableFormat::Csv);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Journal ")) &&
                shown.contains(QStringLiteral(".milman-set.Rm0001 is left alone")))
        << shown.toStdString();
    EXPECT_EQ(toolsupport::ReadAll(folder / "victim.txt"), "victim");
    EXPECT_TRUE(fs::exists(folder / "out" / "scores.csv"));
}

// The menu that holds `action` in the window's menu bar, or none.
QMenu* MenuOf(group::TGroupWindow& window, const QAction* action) {
    for (QAction* item : window.menuBar()->actions()) {
        if (item->menu() != nullptr && item->menu()->actions().contains(action)) {
            return item->menu();
        }
    }
    return nullptr;
}

// Every command from the keyboard: each action is in the menu bar, and its
// shortcut, pressed on the window, runs it.
TEST_F(GroupWindow, EveryCommandIsInTheMenuBarAndItsShortcutRunsIt) {
    const fs::path group = folder / "g";
    WriteGroup(group, 600, 6, 7);
    const auto window = Read(group);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Table().setFocus();
    // The key pressed where the focus is, once the window is active again
    // after a dialog.
    const auto press = [&window](const QKeySequence& key) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* focus = QApplication::focusWidget();
        const QKeyCombination combination = key[0];
        QTest::keyClick(focus != nullptr ? focus : window.get(), combination.key(),
                        combination.keyboardModifiers());
    };
    struct Case {
        const char* action;
        const char* shortcut; // empty: none
        bool dialog;          // the shortcut opens a file dialog in the group's folder
    };
    const Case cases[] = {
        {"actGroupFolder", "Ctrl+O", true},
        {"actExport", "Ctrl+E", true},
        {"actGroupPdf", "Ctrl+Shift+P", true},
        {"actRetest", "Ctrl+R", true},
        {"actCompare", "Ctrl+M", false},
        {"actSetA", "", false},
        {"actSetB", "", false},
        {"actGroupView", "", false},
        {"actUseAsReference", "", false},
        {"actCodesOnly", "", false},
        {"actHistory", "Ctrl+H", false},
        {"actGroupClose", "Ctrl+W", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto* action = window->findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr);
        EXPECT_NE(MenuOf(*window, action), nullptr) << "not in the menu bar";
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
        if (c.dialog) {
            EXPECT_FALSE(Catch([&] { press(action->shortcut()); }).Folder.isEmpty());
        }
    }
    // Compare from the keyboard, once groups A and B are set.
    SelectRows(*window, {0, 1});
    window->SetAsA();
    SelectRows(*window, {2, 3});
    window->SetAsB();
    press(QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(window->View(), group::TGroupWindow::TView::Compare);

    // Export… from the filter field too: the field does not keep Ctrl+E.
    auto* filterText = window->findChild<QLineEdit*>("GroupFilterText");
    ASSERT_NE(filterText, nullptr);
    filterText->setFocus();
    EXPECT_FALSE(Catch([&] { press(QKeySequence(QStringLiteral("Ctrl+E"))); }).Folder.isEmpty());

    // Close: Ctrl+W and Escape.
    for (const char* key : {"Ctrl+W", "Esc"}) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->Table().setFocus();
        press(QKeySequence(QString::fromLatin1(key)));
        EXPECT_FALSE(window->isVisible()) << key << " left the window open";
    }
}

// The records table is no trap: Tab and Shift+Tab leave it, the arrow keys
// move between its cells, and Tab through the window comes back to the start.
TEST_F(GroupWindow, TabLeavesTheTablesAndGoesRoundTheWindow) {
    const fs::path group = folder / "g";
    WriteGroup(group, 700, 4, 8);
    const auto window = Read(group);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableView& table = window->Table();
    table.setFocus();
    table.setCurrentIndex(window->Filter().index(0, 0));
    QTest::keyClick(&table, Qt::Key_Right);
    EXPECT_EQ(table.currentIndex().column(), 1) << "the arrow keys no longer move";
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentIndex().row(), 1);

    QTest::keyClick(&table, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &table) << "Tab stayed in the table";
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), &table) << "Shift+Tab stayed in the table";

    auto* filterText = window->findChild<QLineEdit*>("GroupFilterText");
    ASSERT_NE(filterText, nullptr);
    filterText->setFocus();
    QStringList order{filterText->objectName()};
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (focus == filterText) {
            break;
        }
        order << (focus->objectName().isEmpty()
                      ? QString::fromLatin1(focus->metaObject()->className())
                      : focus->objectName());
    }
    EXPECT_EQ(QApplication::focusWidget(), filterText) << order.join(", ").toStdString();
    EXPECT_EQ(order, (QStringList{"GroupFilterText", "QCheckBox", "GroupTable", "chart::TChart",
                                  "chart::TChart", "chart::TChart", "qt_tabwidget_tabbar",
                                  "GroupStatistics"}))
        << order.join(", ").toStdString();
}

// A screen reader names every control a user can reach: fields, dates,
// tables, lists, buttons and the progress bar; in a history window and the
// reliability dialog too.
// At half as large again as the desktop's font, every header of both tables
// still shows whole, and a date or a seven-digit figure fits its cell.
TEST_F(GroupWindow, ColumnsFollowTheFontSize) {
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    const fs::path group = folder / "g";
    WriteGroup(group, 400, 3, 3);
    const auto window = Read(group);
    for (QTableView* view : window->findChildren<QTableView*>()) {
        const QFontMetrics header = view->horizontalHeader()->fontMetrics();
        const QFontMetrics cell = view->fontMetrics();
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(view->columnWidth(column),
                      std::max(header.horizontalAdvance(title), cell.horizontalAdvance("0000000")))
                << view->objectName().toStdString() << ": " << title.toStdString();
        }
    }
    EXPECT_GE(window->Table().columnWidth(group::gcTested),
              window->Table().fontMetrics().horizontalAdvance("0000-00-00 00:00:00"));
    QApplication::setFont(before);
}

TEST_F(GroupWindow, EveryControlHasAnAccessibleName) {
    const fs::path group = folder / "g";
    WriteGroup(group, 700, 4, 8);
    WriteGroup(group / "again", 700, 2, 9); // codes 700 and 701 have a history
    const auto window = Read(group);
    for (int row = 0; row < window->Filter().rowCount() && window->HistoryCode().empty(); ++row) {
        window->Table().setCurrentIndex(window->Filter().index(row, 0));
    }
    ASSERT_NE(window->OpenHistory(), nullptr);
    new group::TReliabilityDialog({}, window.get());
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The parts inside a composite control speak through it; Qt's own
        // overflow buttons are Qt's to name.
        const QWidget* parent = widget->parentWidget();
        if (widget->objectName().startsWith(QStringLiteral("qt_")) ||
            qobject_cast<const QLineEdit*>(parent) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
            qobject_cast<const QAbstractScrollArea*>(parent) != nullptr ||
            (parent != nullptr &&
             qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))) {
            continue;
        }
        const bool control = qobject_cast<QLineEdit*>(widget) != nullptr ||
                             qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
                             qobject_cast<QAbstractItemView*>(widget) != nullptr ||
                             qobject_cast<QProgressBar*>(widget) != nullptr ||
                             qobject_cast<QAbstractButton*>(widget) != nullptr;
        if (!control) {
            continue;
        }
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << (widget->objectName().isEmpty()
                            ? QString::fromLatin1(widget->metaObject()->className())
                            : widget->objectName());
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

} // namespace
