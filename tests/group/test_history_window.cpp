// History… of the group window on real folders: when it can be chosen, the
// window's sessions and notes as the rows shown change, the reliability table
// kept in the settings and the reliable changes it marks, and the page written.
#include "analysis/ScoreNames.h"
#include "chart/Chart.h"
#include "group/GroupModel.h"
#include "group/GroupWindow.h"
#include "group/HistoryWindow.h"
#include "tests/tools/ToolSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Every score `base`, but the first two, which are given.
record::TMotivationalProfile Profile(int base, int first = -1, int second = -1) {
    record::TMotivationalProfile p{};
    p.fill(base);
    p[0] = first < 0 ? base : first;
    p[1] = second < 0 ? base : second;
    return p;
}

void WriteRecord(const fs::path& file, const std::string& code, const std::string& tested,
                 const record::TMotivationalProfile& profile) {
    toolsupport::WriteAll(file, toolsupport::RecordText("Код: " + code + "  Имя: Петров " + code +
                                                            "  Дата ПФО: " + tested,
                                                        profile));
}

// Makes the row of the record whose file ends in `file` the table's current one.
void MakeCurrent(group::TGroupWindow& window, const std::string& file) {
    group::TGroupFilterModel& filter = window.Filter();
    for (int row = 0; row < filter.rowCount(); ++row) {
        const QModelIndex index = filter.index(row, 0);
        if (window.Model().Record(filter.mapToSource(index).row()).File.ends_with(file)) {
            window.Table().setCurrentIndex(index);
            return;
        }
    }
    window.Table().setCurrentIndex({});
}

// The dates along the bottom of the first chart, in session order.
QStringList SessionLabels(const group::THistoryWindow& window) {
    QStringList labels;
    if (!window.Charts().empty()) {
        const chart::TChartSeries* ideal = window.Charts().front()->Model().SeriesAt(0);
        for (int i = 0; i < ideal->Count(); ++i) {
            labels << ideal->Label(i);
        }
    }
    return labels;
}

// Runs `command`, answering each modal dialog it shows with `answer` until
// that returns false (the dialog is then rejected if still open).
void Answering(const std::function<void()>& command,
               const std::function<bool(QWidget* modal)>& answer) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&answer, &timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (!answer(modal)) {
            timer.stop();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        }
    });
    timer.start(10);
    command();
}

class HistoryWindow : public toolsupport::TToolTest {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((folder / "settings").string()));
    }

    std::unique_ptr<group::TGroupWindow> Read(const fs::path& group) {
        auto window = std::make_unique<group::TGroupWindow>([](const std::string&) {});
        window->OpenFolder(group.string());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
        window->UpdateSummaryNow();
        return window;
    }

    // Chooses History… on the row of `file`; returns the window it shows.
    static group::THistoryWindow* History(group::TGroupWindow& window, const std::string& file) {
        MakeCurrent(window, file);
        auto* history = window.findChild<QAction*>("actHistory");
        EXPECT_TRUE(history != nullptr && history->isEnabled()) << file;
        if (history != nullptr) {
            history->trigger();
        }
        for (auto* shown : window.findChildren<group::THistoryWindow*>()) {
            if (shown->isVisible() && MatchesCurrent(window, *shown)) {
                return shown;
            }
        }
        return nullptr;
    }
    static bool MatchesCurrent(group::TGroupWindow& window, const group::THistoryWindow& history) {
        return history.Code() == window.HistoryCode();
    }
};

// History… is there for a row whose code is on two or more rows shown, and
// its window follows the rows shown: sessions by date, notes of what dates
// could not order, fewer than two said in place of the charts.
TEST_F(HistoryWindow, FollowsTheRowsShownOfItsCode) {
    const fs::path group = folder / "g";
    WriteRecord(group / "b/2.Result", "X77", "15.03.2024", Profile(5));
    WriteRecord(group / "1.Result", "X77", "01.02.2024", Profile(4));
    WriteRecord(group / "z.Result", "X77", "someday", Profile(6));
    WriteRecord(group / "c.Result", "X77", "20.05.2024 10:00:00", Profile(7));
    WriteRecord(group / "a/9.Result", "X77", "15.03.2024", Profile(3));
    WriteRecord(group / "x78.Result", "X78", "15.03.2024", Profile(3));
    const auto window = Read(group);
    ASSERT_EQ(window->Model().rowCount(), 6);

    auto* action = window->findChild<QAction*>("actHistory");
    ASSERT_NE(action, nullptr);
    struct Case {
        const char* filter;
        const char* current;
        bool enabled;
    };
    for (const Case& c : {Case{"", "x78.Result", false}, Case{"", "c.Result", true},
                          Case{"2.Result", "b/2.Result", false}, Case{"X77", "1.Result", true}}) {
        window->Filter().SetText(QString::fromUtf8(c.filter));
        window->UpdateSummaryNow();
        MakeCurrent(*window, c.current);
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.current << " filtered by " << c.filter;
    }
    window->Filter().SetText({});
    window->UpdateSummaryNow();

    group::THistoryWindow* history = History(*window, "c.Result");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("History — X77"));
    const QStringList all{"01.02.24", "15.03.24", "15.03.24", "20.05.24", "?"};
    EXPECT_EQ(SessionLabels(*history), all);
    EXPECT_EQ(history->Charts().size(), 18U);
    EXPECT_EQ(history->NotesText(),
              QStringLiteral("a/9.Result and b/2.Result have the same test date (2024-03-15); "
                             "ordered by file name\nz.Result has no test date that can be read; "
                             "put last"));
    EXPECT_TRUE(history->HeaderText().contains(QStringLiteral("Петров X77")));
    window->SetCodesOnly(true);
    EXPECT_FALSE(history->HeaderText().contains(QStringLiteral("Петров")));
    EXPECT_TRUE(history->HeaderText().contains(QStringLiteral("X77")));

    // The same code again: the same window.
    EXPECT_EQ(History(*window, "1.Result"), history);
    EXPECT_EQ(window->findChildren<group::THistoryWindow*>().size(), 1);

    struct Shown {
        const char* filter;
        QDate from, to;
        QStringList sessions; // empty: fewer than two
    };
    for (const Shown& s :
         {Shown{"2.Result", {}, {}, {}},
          Shown{"", QDate(2024, 3, 1), QDate(2024, 4, 30), {"15.03.24", "15.03.24"}},
          Shown{"", {}, {}, all}}) {
        window->Filter().SetText(QString::fromUtf8(s.filter));
        window->Filter().SetDateRange(s.from, s.to);
        window->UpdateSummaryNow();
        EXPECT_TRUE(history->isVisible()) << s.filter;
        EXPECT_EQ(history->ShowsHistory(), !s.sessions.isEmpty()) << s.filter;
        EXPECT_EQ(SessionLabels(*history), s.sessions) << s.filter;
        EXPECT_EQ(history->ChangeTable().rowCount(), s.sessions.isEmpty() ? 0 : 32) << s.filter;
    }

    // Another folder, or the group window closed: its history windows close.
    const QPointer<group::THistoryWindow> first = history;
    window->OpenFolder(group.string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loading(); }, 30000));
    window->UpdateSummaryNow();
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    const QPointer<group::THistoryWindow> second = History(*window, "c.Result");
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(second.data(), first.data());
    window->close();
    EXPECT_TRUE(second.isNull() || !second->isVisible());
}

// Save refuses a row that cannot judge a change, naming its score and
// putting the cursor on the value at fault; good values are read either way
// of writing the decimal point.
TEST_F(HistoryWindow, ReliabilityDialogRefusesBadValuesNamingTheScore) {
    const QString score = QString::fromStdString(analysis::ScoreShortLabels()[5]);
    struct Case {
        const char* sd;
        const char* rxx;
        const char* refused; // empty: accepted
        int column;
    };
    const Case cases[] = {
        {"0", "0.5", "SD must be a number above 0", 1},
        {"-1", "0.5", "SD must be a number above 0", 1},
        {"2", "1", "r_xx must be at least 0 and below 1", 2},
        {"2", "-0.1", "r_xx must be at least 0 and below 1", 2},
        {"2", "", "give both SD and r_xx, or leave both empty", 2},
        {"", "0.8", "give both SD and r_xx, or leave both empty", 1},
        {"two", "0.8", "SD \"two\" is not a number", 1},
        {"2,5", "0,8", "", 0},
    };
    for (const Case& c : cases) {
        group::TReliabilityDialog dialog({});
        QTableWidget& table = dialog.Table();
        ASSERT_EQ(table.rowCount(), 32);
        table.item(5, 1)->setText(QString::fromUtf8(c.sd));
        table.item(5, 2)->setText(QString::fromUtf8(c.rxx));
        table.setCurrentCell(0, 0);
        try {
            const analysis::TReliabilities read = dialog.Read();
            EXPECT_EQ(*c.refused, '\0') << c.sd << " " << c.rxx << " accepted";
            ASSERT_TRUE(read[5].has_value());
            EXPECT_DOUBLE_EQ(read[5]->Sd, 2.5);
            EXPECT_DOUBLE_EQ(read[5]->Rxx, 0.8);
            EXPECT_EQ(
                std::count_if(read.begin(), read.end(), [](auto& r) { return r.has_value(); }), 1);
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromStdString(e.what());
            EXPECT_TRUE(message.startsWith(score) && message.contains(QString::fromUtf8(c.refused)))
                << message.toStdString();
            EXPECT_EQ(table.currentRow(), 5);
            EXPECT_EQ(table.currentColumn(), c.column) << message.toStdString();
        }
    }
}

// Reliability… keeps the SD and r_xx in the settings and every history
// window open shows the RCI where one is given, marking a reliable change in
// words; PDF… writes the page of the sessions shown.
TEST_F(HistoryWindow, ReliabilityGivesTheRciAndPdfWritesThePage) {
    const fs::path group = folder / "g";
    WriteRecord(group / "1.Result", "X77", "01.02.2024", Profile(5));
    WriteRecord(group / "2.Result", "X77", "01.03.2024", Profile(5, 8, 6));
    WriteRecord(group / "3.Result", "X79", "01.02.2024", Profile(5));
    WriteRecord(group / "4.Result", "X79", "01.03.2024", Profile(5, 2, 5));
    const auto window = Read(group);
    group::THistoryWindow* other = History(*window, "3.Result");
    group::THistoryWindow* history = History(*window, "1.Result");
    ASSERT_TRUE(history != nullptr && other != nullptr && history != other);
    QTableWidget& changes = history->ChangeTable();
    EXPECT_EQ(changes.columnCount(), 4) << "an RCI column without a reliability";
    EXPECT_EQ(changes.item(0, 3)->text(), QStringLiteral("+3"));
    EXPECT_TRUE(history->ReliabilityText().startsWith(QStringLiteral("No reliability is set")));

    // SD 1 and r_xx 0.5 make the RCI the change itself: 3 is reliable, 1 is not.
    auto* button = history->findChild<QAbstractButton*>("HistoryReliability");
    ASSERT_NE(button, nullptr);
    Answering([button] { button->click(); },
              [](QWidget* modal) {
                  auto* dialog = qobject_cast<group::TReliabilityDialog*>(modal);
                  if (dialog == nullptr) {
                      return false;
                  }
                  for (const int row : {0, 1}) {
                      dialog->Table().item(row, 1)->setText(QStringLiteral("1"));
                      dialog->Table().item(row, 2)->setText(QStringLiteral("0.5"));
                  }
                  dialog->accept();
                  return true;
              });
    for (group::THistoryWindow* shown : {history, other}) {
        QTableWidget& table = shown->ChangeTable();
        ASSERT_EQ(table.columnCount(), 5);
        EXPECT_EQ(table.horizontalHeaderItem(4)->text(), QStringLiteral("RCI"));
        EXPECT_EQ(table.item(2, 4), nullptr) << "an RCI without a reliability";
        EXPECT_TRUE(shown->ReliabilityText().contains(QStringLiteral("2 of the 32")));
    }
    EXPECT_EQ(changes.item(0, 4)->text(), QStringLiteral("3.00 (reliable)"));
    EXPECT_TRUE(changes.item(0, 4)->font().bold());
    EXPECT_EQ(changes.item(1, 4)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(other->ChangeTable().item(0, 4)->text(), QStringLiteral("-3.00 (reliable)"));
    const analysis::TReliabilities kept = group::LoadReliabilities();
    ASSERT_TRUE(kept[1].has_value());
    EXPECT_DOUBLE_EQ(kept[1]->Rxx, 0.5);
    EXPECT_FALSE(kept[2].has_value());

    // PDF… offers the code's name in the group's folder.
    auto* pdf = history->findChild<QAbstractButton*>("HistoryPdf");
    ASSERT_NE(pdf, nullptr);
    QString offered;
    Answering([pdf] { pdf->click(); },
              [&offered](QWidget* modal) {
                  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                      offered = dialog->selectedFiles().value(0);
                  }
                  return false;
              });
    EXPECT_EQ(offered, QString::fromStdString((group / "X77.pdf").string()));
    history->WritePdf((folder / "h.pdf").string());
    EXPECT_EQ(toolsupport::ReadAll(folder / "h.pdf").substr(0, 5), "%PDF-");
    if (toolsupport::ProgramExists("pdftotext")) {
        EXPECT_NE(toolsupport::PdfText(folder / "h.pdf").find("X77"), std::string::npos);
    }

    // One session shown: no page, and nothing written.
    window->Filter().SetText(QStringLiteral("2.Result"));
    window->UpdateSummaryNow();
    EXPECT_FALSE(pdf->isEnabled());
    EXPECT_THROW(history->WritePdf((folder / "none.pdf").string()), std::runtime_error);
    EXPECT_FALSE(fs::exists(folder / "none.pdf"));
}

// Tab goes through the charts row by row, the table and the buttons, and
// comes back round.
TEST_F(HistoryWindow, TabGoesThroughTheChartsTheTableAndTheButtons) {
    const fs::path group = folder / "g";
    WriteRecord(group / "1.Result", "X77", "01.02.2024", Profile(5));
    WriteRecord(group / "2.Result", "X77", "01.03.2024", Profile(6));
    const auto window = Read(group);
    group::THistoryWindow* history = History(*window, "1.Result");
    ASSERT_NE(history, nullptr);
    history->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(history));
    history->Charts().front()->setFocus();
    QStringList order;
    for (int i = 0; i < 23; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QStringList expected;
    for (int i = 1; i < 18; ++i) {
        expected << QStringLiteral("HistoryChart%1").arg(i);
    }
    expected << "HistoryChanges"
             << "HistoryReliability"
             << "HistoryPdf"
             << "HistoryClose"
             << "HistoryChart0"
             << "HistoryChart1";
    EXPECT_EQ(order, expected) << order.join(", ").toStdString();
}

} // namespace
