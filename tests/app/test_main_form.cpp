/*
 * Tests of the main window (app::TForm1), driven through Qt as a user would drive it. MainFormTest
 * shows a fresh form for each test, writes record files into a temporary folder with Write and
 * SampleFile, and checks the window either against the embedded sample (ExpectSampleShown) or
 * against an earlier WindowState snapshot taken by StateOf. SaveCommandTest gives the form a
 * program folder of its own and swaps its dialogs for lambdas that record each question and
 * message, so Save runs without a person at the keyboard. Write faults injected through
 * TWriteFaultScope either make Save fail or run code partway through it. Several tests depend on
 * Qt's event loop: a zero-delay timer works the modal file dialog, and queued calls show that a
 * command waits until Save has ended.
 */
#include "app/MainForm.h"

#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"
#include "platform/WriteFaults.h"
#include "report/OutputFolder.h"
#include "report/Save.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::Utf8ToCp1251;
using testsupport::ReadAll;

const QString kIdentification =
    QStringLiteral("Код: 11111  Имя: Ковылин-Ярский Т.Н.  Дата ПФО: 22.06.2011 10:01:17");

// Everything a user or the Save command can see of the window.
struct WindowState {
    // isVisibleTo(&form) asks whether the widget would show if the form did, so the snapshot is
    // the same whether or not the form is on screen.
    bool interVisible = false;
    // One flag per chart, in ChartsOf's order: Og, Pa, E.
    std::array<bool, 3> chartsVisible{};
    bool saveEnabled = false;
    QString baseName;
    QStringList interLines;
    // Every series of all three charts, flattened into one list of (x, y, label, colour) points. A
    // chart that gains or loses a series therefore also breaks equality.
    std::vector<std::vector<std::tuple<double, double, QString, chart::TColor>>> series;
    std::vector<QStringList> feet;
    // Each chart as RenderClient draws it, so a change in the drawing shows even when the series
    // data match.
    std::vector<QImage> pictures;

    // The defaulted comparison goes member by member, so EXPECT_EQ on two snapshots fails on a
    // difference in any field. QImage compares pixel by pixel.
    bool operator==(const WindowState&) const = default;
};

// The fixed order Og, Pa, E. StateOf and the geometry checks index their expectations by this
// order.
std::vector<chart::TChart*> ChartsOf(const app::TForm1& form) {
    const profile::TProfileCharts& c = form.Charts();
    return {c.ChartOg, c.ChartPa, c.ChartE};
}

// Builds the snapshot from the form's public accessors only. Tests take one before an action and
// one after it, then compare the two.
WindowState StateOf(const app::TForm1& form) {
    WindowState state;
    state.interVisible = form.meInter->isVisibleTo(&form);
    state.saveEnabled = form.mmSave->isEnabled();
    state.baseName = form.OutputBaseName();
    state.interLines = form.InterLines();
    const auto charts = ChartsOf(form);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        state.chartsVisible[i] = charts[i]->isVisibleTo(&form);
        state.feet.push_back(charts[i]->Settings().Foot);
        state.pictures.push_back(charts[i]->RenderClient());
        for (int s = 0; s < charts[i]->SeriesCount(); ++s) {
            const chart::TChartSeries* series = charts[i]->SeriesAt(s);
            auto& points = state.series.emplace_back();
            for (int p = 0; p < series->Count(); ++p) {
                points.emplace_back(series->XValue(p), series->YValue(p), series->Label(p),
                                    series->PointColor(p));
            }
        }
    }
    return state;
}

std::vector<double> YValues(const chart::TChartSeries* series) {
    std::vector<double> values;
    // Count() is cast to size_t for reserve, so it is taken to be non-negative.
    values.reserve(static_cast<std::size_t>(series->Count()));
    for (int i = 0; i < series->Count(); ++i) {
        values.push_back(series->YValue(i));
    }
    return values;
}

class MainFormTest : public ::testing::Test {
protected:
    // Showing the form matters: the visibility, focus and key-press tests need a real top-level
    // window.
    void SetUp() override { form_.show(); }
    // Written in binary mode so Windows-1251 bytes and CRLF line ends reach the file unchanged.
    // The path is returned as a QString, the type the form's Open takes.
    QString Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }
    // The name ends in ".Milman.Result", and the window's base name is "11111.Milman": only the
    // last suffix is dropped.
    QString SampleFile() {
        return Write("11111.Milman.Result", record::JoinRecordText(record::SampleRecord()));
    }
    // kSampleProfile holds the 32 sample scores in chart order: 7 Og ideal, 7 Og real, 7 Pa ideal,
    // 7 Pa real, 4 emotional. For example, scores(14, 7) takes indices 14 to 20, the Pa ideal
    // series.
    void ExpectSampleShown(const QString& baseName) {
        const profile::TProfileCharts& c = form_.Charts();
        const auto scores = [](std::size_t first, std::size_t count) {
            const auto begin = testsupport::kSampleProfile.begin() + first;
            return std::vector<double>(begin, begin + count);
        };
        EXPECT_EQ(YValues(c.Models.SeriesOgId), scores(0, 7));
        EXPECT_EQ(YValues(c.Models.SeriesOgRe), scores(7, 7));
        EXPECT_EQ(YValues(c.Models.SeriesPaId), scores(14, 7));
        EXPECT_EQ(YValues(c.Models.SeriesPaRe), scores(21, 7));
        EXPECT_EQ(YValues(c.Models.SeriesE), scores(28, 4));
        EXPECT_EQ(c.Models.SeriesOgId->Label(5), QStringLiteral("ДР"));
        for (chart::TChart* chart : ChartsOf(form_)) {
            EXPECT_TRUE(chart->isVisibleTo(&form_));
            EXPECT_EQ(chart->Settings().Foot, QStringList{kIdentification});
        }
        EXPECT_TRUE(form_.meInter->isVisibleTo(&form_));
        EXPECT_TRUE(form_.mmSave->isEnabled());
        const QStringList lines = form_.InterLines();
        // A record has 19 lines. Index 1 is the identification, indices 5 and 15 are empty, and
        // index 18 holds the four emotional scores.
        ASSERT_EQ(lines.size(), 19);
        EXPECT_EQ(lines[1], kIdentification);
        EXPECT_EQ(lines[5], "");
        EXPECT_EQ(lines[15], "");
        EXPECT_EQ(lines[18], "  10   4   8   8");
        // The panel must show the record line for line, each line decoded from Windows-1251, with
        // nothing added or dropped.
        QStringList sample;
        for (const std::string& line : record::SampleRecord()) {
            sample << QString::fromStdString(platform::Cp1251ToUtf8(line));
        }
        EXPECT_EQ(lines, sample);
        EXPECT_EQ(form_.OutputBaseName(), baseName);
        // A busy cursor pushed while loading must have been popped again, including after a failed
        // load.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Declaration order matters. folder_ is initialised from temp_, so temp_ must come first.
    // form_ comes last, so it is destroyed before the temporary folder goes.
    testsupport::TTempFolder temp_;
    const fs::path folder_ = temp_.Path();
    app::TForm1 form_;
};

TEST_F(MainFormTest, StartsWithOpenOnlyAndPanelsHidden) {
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("KELTA - Анкета Мильмана"));
    QStringList items;
    for (QAction* action : form_.menuBar()->actions()) {
        items << action->text();
    }
    EXPECT_EQ(items, (QStringList{"Open", "Save", QStringLiteral("Print…"), QStringLiteral("PDF…"),
                                  "Sample", QStringLiteral("New record…"), QStringLiteral("Group…"),
                                  QStringLiteral("Figures…"), QStringLiteral("Reference group"),
                                  QStringLiteral("View"), QStringLiteral("О программе")}));
    EXPECT_EQ(form_.mmGroup->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    EXPECT_EQ(form_.mmFigures->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(form_.mmPdf->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_EQ(form_.mmSample->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    // No two commands share a key.
    QList<QKeySequence> keys;
    for (const QAction* action : form_.findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(keys.contains(key)) << key.toString().toStdString();
            keys << key;
        }
    }
    EXPECT_TRUE(form_.mmOpen->isEnabled());
    EXPECT_FALSE(form_.mmSave->isEnabled());
    EXPECT_EQ(form_.mmOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(form_.mmSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_FALSE(form_.mmOpen->icon().isNull());
    EXPECT_FALSE(form_.mmSave->icon().isNull());
    EXPECT_FALSE(form_.windowIcon().isNull());
    // A menu item with a glyph makes room for its caption beside it.
    const int captionWidth = form_.menuBar()->fontMetrics().horizontalAdvance("Open");
    // The Open item must be at least 16 pixels wider than its caption alone, so the icon does not
    // cover the text.
    EXPECT_GE(form_.menuBar()->actionGeometry(form_.mmOpen).width(), 16 + captionWidth);

    // The fixed layout is two columns 512 pixels wide. The Og and Pa charts sit in the top row
    // (400 high), and the E chart and the text panel share the bottom row (321 high).
    EXPECT_EQ(form_.meInter->geometry(), QRect(512, 400, 512, 321));
    EXPECT_FALSE(form_.meInter->isReadOnly()) << "notes typed into the panel go into the report";
    EXPECT_EQ(form_.meInter->font().family(), "Courier New");
    EXPECT_EQ(form_.meInter->font().pixelSize(), 16);
    const std::vector<QRect> places = {{0, 0, 512, 400}, {512, 0, 512, 400}, {0, 400, 512, 321}};
    const auto charts = ChartsOf(form_);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        EXPECT_EQ(charts[i]->geometry(), places[i]);
        EXPECT_FALSE(charts[i]->isVisibleTo(&form_));
    }
    EXPECT_FALSE(form_.meInter->isVisibleTo(&form_));
    EXPECT_TRUE(form_.InterLines().isEmpty());
    EXPECT_TRUE(form_.OutputBaseName().isEmpty());
    // A trailing slash lets callers append names directly, as the dialog test does with "Data".
    EXPECT_TRUE(form_.ProgramFolder().endsWith('/'));
}

TEST_F(MainFormTest, PanelsKeepTheirPlacesWhenTheWindowResizes) {
    // Opening a record first makes the panels visible before the window shrinks.
    form_.OpenSample();
    // The window becomes smaller than the 1024 by 721 layout, yet the geometry must not change:
    // the panels are placed absolutely, not laid out.
    form_.resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(form_.meInter->geometry(), QRect(512, 400, 512, 321));
    EXPECT_EQ(form_.Charts().ChartE->geometry(), QRect(0, 400, 512, 321));
}

TEST_F(MainFormTest, OpenShowsTheRecordOfTheChosenFile) {
    form_.OpenRecordFile(SampleFile());
    ExpectSampleShown("11111.Milman");

    // The same record under another name: only the base name follows the file.
    form_.OpenRecordFile(
        Write("Respondent 7.Result", record::JoinRecordText(record::SampleRecord())));
    ExpectSampleShown("Respondent 7");
}

// The three routes to the same record (a file, the same file again, the embedded sample) must
// leave identical snapshots, pixels included.
TEST_F(MainFormTest, ASecondOpenGivesTheSameWindow) {
    const QString path = SampleFile();
    form_.OpenRecordFile(path);
    const WindowState once = StateOf(form_);
    form_.OpenRecordFile(path);
    EXPECT_EQ(StateOf(form_), once);
    // The embedded sample goes the same way and gives the same window.
    form_.OpenSample();
    EXPECT_EQ(StateOf(form_), once);
}

// Four kinds of bad input: an unreadable integer field, a NUL byte, a one-line file and a missing
// path. Each is tried on an empty window and on a window that already shows another record. Each
// must throw platform::Exception, restore the cursor and leave the snapshot untouched.
TEST_F(MainFormTest, AFailedOpenLeavesTheWindowAsItWas) {
    std::string badField = record::JoinRecordText(record::SampleRecord());
    // Swaps the 8-byte field " Д     3" for " Д     ?", so one score is no longer an integer while
    // the line keeps its length.
    badField.replace(badField.find(Utf8ToCp1251(" Д     3")), 8, Utf8ToCp1251(" Д     ?"));
    std::string binary = record::JoinRecordText(record::SampleRecord());
    binary[3] = '\0';
    // A different, valid record: if a failure leaked into the window it would show.
    record::TRecordLines other = record::SampleRecord();
    other[8] = Utf8ToCp1251(" П     1     2     3     4");
    const QString otherFile = Write("other.Result", record::JoinRecordText(other));
    const QString bad[] = {
        Write("field.Result", badField),
        Write("binary.Result", binary),
        Write("short.Result", "one line\r\n"),
        QString::fromStdString((folder_ / "missing.Result").string()),
    };

    // The first pass checks the empty start state. The second runs after a successful open, which
    // failures must not undo.
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "after an Open" : "at start");
        if (filled) {
            form_.OpenRecordFile(otherFile);
        }
        const WindowState before = StateOf(form_);
        for (const QString& path : bad) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_THROW(form_.OpenRecordFile(path), platform::Exception);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(StateOf(form_), before);
        }
    }
    EXPECT_EQ(YValues(form_.Charts().Models.SeriesOgId),
              (std::vector<double>{1, 9, 8, 8, 3, 8, 8}));
}

TEST_F(MainFormTest, OpenDialogOffersTheDataFolderAndCancelChangesNothing) {
    struct Seen {
        QString title;
        QStringList filters;
        QString folder;
    } seen;
    // The dialog starts in the Data folder of the program folder when there is one.
    const QDir data(form_.ProgramFolder() + "Data");
    // The Data folder is made only if it was missing, and only then removed afterwards. rmdir
    // leaves a folder that is not empty.
    const bool made = !data.exists() && QDir().mkpath(data.path());
    const WindowState before = StateOf(form_);
    // Delay zero fires inside the modal loop that trigger() starts, once the dialog is the active
    // modal widget. An ASSERT failure here returns only from the lambda, not from the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->directory().absolutePath()};
        dialog->reject();
    });
    form_.mmOpen->trigger();
    if (made) {
        QDir().rmdir(data.path());
    }
    EXPECT_EQ(seen.title, QStringLiteral("Открыть данные из файла *.Result"));
    EXPECT_EQ(seen.filters, QStringList{"Data filles (*.Result)"});
    // absolutePath() has no trailing slash, so one is added before comparing with ProgramFolder's
    // form.
    EXPECT_EQ(seen.folder + "/", form_.ProgramFolder() + "Data/");
    EXPECT_EQ(StateOf(form_), before);
}

TEST_F(MainFormTest, OpenDialogLoadsTheChosenFile) {
    const QString path = SampleFile();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
    form_.mmOpen->trigger();
    ExpectSampleShown("11111.Milman");
}

TEST_F(MainFormTest, SampleItemLoadsTheEmbeddedRecord) {
    form_.mmSample->trigger();
    ExpectSampleShown("11111.Milman");
}

// A key click reaches a shortcut only in the active window, so the test waits for activation
// first.
TEST_F(MainFormTest, SampleShortcutLoadsTheEmbeddedRecord) {
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QTest::keyClick(&form_, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ExpectSampleShown("11111.Milman");
}

// A screen reader hears each chart by its title and, in its description, the
// values it draws; and the text panel and the charts have names.
TEST_F(MainFormTest, ChartsAndTheTextPanelSayWhatTheyShow) {
    form_.mmSample->trigger();
    const profile::TProfileCharts& charts = form_.Charts();
    // The same identification as kIdentification, but with single spaces between fields. This is
    // the form the accessible description must use.
    const QString kFoot =
        QStringLiteral("Код: 11111 Имя: Ковылин-Ярский Т.Н. Дата ПФО: 22.06.2011 10:01:17");
    const struct {
        chart::TChart* Chart;
        QString Name;
        QString Description;
    } cases[] = {
        {charts.ChartOg, QStringLiteral("Общежитейская (Ож)"),
         QStringLiteral("Идеальное: П 6, К 9, С 8, О 8, Д 3, ДР 8, ОД 8; "
                        "Реальное: П 6, К 6, С 6, О 7, Д 9, ДР 4, ОД 9. ") +
             kFoot},
        {charts.ChartPa, QStringLiteral("Рабочая - Учебная (Ра)"),
         QStringLiteral("Идеальное: П 8, К 6, С 8, О 6, Д 3, ДР 11, ОД 4; "
                        "Реальное: П 7, К 3, С 12, О 7, Д 10, ДР 6, ОД 8. ") +
             kFoot},
        {charts.ChartE, QStringLiteral("Эмоциональное поведение"),
         // The chart's own labels, Latin C as drawn.
         QStringLiteral("Э-А 10, Э-C 4, Ф-А 8, Ф-C 8. ") + kFoot},
    };
    for (const auto& c : cases) {
        // The description is checked only after the chart has painted.
        c.Chart->grab(); // paints it, as the screen does
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.Chart);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.Name);
        EXPECT_EQ(accessible->text(QAccessible::Description), c.Description);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form_.meInter)->text(QAccessible::Name),
              QStringLiteral("Record text"));
}

// The first record shown puts the focus into the text panel (Page Down
// scrolls it there); Tab then reaches each chart.
TEST_F(MainFormTest, TheTextPanelHasTheFocusFirstAndTabReachesTheCharts) {
    // Focus checks need the active window. The focus must land in the text panel after the first
    // record, not merely be allowed there.
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.OpenSample();
    EXPECT_EQ(QApplication::focusWidget(), form_.meInter);
    const profile::TProfileCharts& charts = form_.Charts();
    for (QWidget* chart :
         {static_cast<QWidget*>(charts.ChartOg), static_cast<QWidget*>(charts.ChartPa),
          static_cast<QWidget*>(charts.ChartE)}) {
        // Each Tab goes to whichever widget has the focus now, so the loop walks the tab chain Og,
        // Pa, E in order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), chart);
    }
}

TEST_F(MainFormTest, ADroppedResultFileOpens) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(SampleFile())});
    EXPECT_TRUE(form_.OpenDropped(data));
    ExpectSampleShown("11111.Milman");
}

TEST(DroppedRecordFile, PicksTheFirstLocalResultFile) {
    // The http URL is skipped because it is not local, and a.txt because of its suffix. b.Result
    // is picked ahead of c.Result. A list with no .Result file gives an empty string.
    const QList<QUrl> urls = {QUrl("http://example.org/a.Result"), QUrl::fromLocalFile("/t/a.txt"),
                              QUrl::fromLocalFile("/t/b.Result"),
                              QUrl::fromLocalFile("/t/c.Result")};
    EXPECT_EQ(app::DroppedRecordFile(urls), "/t/b.Result");
    EXPECT_EQ(app::DroppedRecordFile({QUrl::fromLocalFile("/t/a.txt")}), "");
}

TEST_F(MainFormTest, ClosingReleasesTheWorkBufferAndEndsTheProgram) {
    int closed = 0;
    // Counts Closed signals. Exactly one must come from a single close().
    QObject::connect(&form_, &app::TForm1::Closed, [&] { ++closed; });
    form_.close();
    EXPECT_EQ(closed, 1);
    // The work buffer is gone: a record arriving now is not taken.
    const WindowState before = StateOf(form_);
    // After closing, a load must throw EAbort and change nothing the snapshot sees.
    EXPECT_THROW(form_.OpenSample(), platform::EAbort);
    EXPECT_EQ(StateOf(form_), before);
}

// Save through the window, into a program folder of the test's own.
class SaveCommandTest : public MainFormTest {
protected:
    // Each test gets a program folder holding Data but no Results, so the first Save must create
    // Results itself.
    void SetUp() override {
        MainFormTest::SetUp();
        // A portable program folder: Data/ beside the program, Results/ not yet made.
        std::filesystem::create_directories(folder_ / "program" / "Data");
        form_.SetProgramFolder(QString::fromStdString((folder_ / "program").string() + "/"));
        // The question dialog returns `answer`, which defaults to false ("do not save"). Every
        // question goes into asked and every message into told.
        form_.SetDialogs({[this](const QString& text) {
                              asked << text;
                              return answer;
                          },
                          [this](const QString& text) { told << text; }});
    }
    // The report file paths that TOutputFolder gives for a base name under program/Results. These
    // are the files the tests read back.
    report::TReportPaths Paths(const std::string& base = "11111.Milman") const {
        return report::TOutputFolder((folder_ / "program" / "Results").string()).Report(base);
    }
    QStringList asked;
    QStringList told;
    bool answer = false;
};

// Checks that Save is not re-entered. An Open posted while Save writes must wait, so the report
// holds only the first record.
TEST_F(SaveCommandTest, AnOpenQueuedDuringSaveRunsAfterItAndTheReportIsOneRecords) {
    form_.OpenRecordFile(SampleFile());
    form_.Save(); // the report of the sample alone
    const std::string sampleGif = ReadAll(Paths().General);
    ASSERT_FALSE(sampleGif.empty());

    record::TRecordLines other = record::SampleRecord();
    other[8] = Utf8ToCp1251(" П     1     2     3     4");
    const QString otherFile = Write("other.Result", record::JoinRecordText(other));
    // While Save writes, an Open arrives (as Ctrl+O pressed on a slow disk).
    bool queued = false;
    platform::TWriteFaults faults;
    // The hook fires each time Save creates a temporary file. The queued flag makes only the first
    // one post an Open.
    faults.AfterTemporaryCreated = [&](const std::string&) {
        if (!queued) {
            queued = true;
            // A queued call runs only when the event loop next handles events. Here that is the
            // processEvents below, unless Save itself processes events.
            QMetaObject::invokeMethod(
                &form_, [&] { form_.OpenRecordFile(otherFile); }, Qt::QueuedConnection);
        }
    };
    {
        const platform::TWriteFaultScope scope(faults);
        form_.Save();
    }
    EXPECT_EQ(form_.OutputBaseName(), "11111.Milman") << "the Open ran inside Save";
    EXPECT_TRUE(ReadAll(Paths().General) == sampleGif) << "the charts of another record";
    EXPECT_EQ(ReadAll(Paths().Text), record::JoinRecordText(record::SampleRecord()));
    // Only now does the queued Open run and switch the base name to "other".
    QApplication::processEvents();
    EXPECT_EQ(form_.OutputBaseName(), "other") << "the queued Open runs after Save";
}

TEST_F(SaveCommandTest, TextThatWindows1251CannotHoldIsSavedOnlyWhenTheUserSaysSo) {
    form_.OpenSample();
    QStringList lines = form_.InterLines();
    lines[2] += QStringLiteral(" Müller Ω 日本");
    form_.meInter->setPlainText(lines.join('\n'));

    answer = false;
    form_.Save();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Line 3"))) << asked[0].toStdString();
    // The question lists the characters it cannot save, each separated by a space.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("ü Ω 日 本"))) << asked[0].toStdString();
    EXPECT_FALSE(fs::exists(Paths().Text)) << "cancelled, yet written";

    answer = true;
    form_.Save();
    EXPECT_EQ(asked.size(), 2);
    const std::string text = ReadAll(Paths().Text);
    EXPECT_NE(text.find(Utf8ToCp1251("M?ller ? ??")), std::string::npos);

    // Text that Windows-1251 holds is saved without a question.
    form_.OpenSample();
    form_.Save();
    EXPECT_EQ(asked.size(), 2);
}

// Tab in the text panel moves the focus on: the text stays as it was, and Save
// writes the same report as before the presses.
TEST_F(SaveCommandTest, TabInTheTextPanelLeavesTheTextAndTheReportAlone) {
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.OpenSample();
    form_.Save();
    const report::TReportPaths paths = Paths();
    const auto reportBytes = [&paths] {
        return std::vector<std::string>{ReadAll(paths.Text), ReadAll(paths.General),
                                        ReadAll(paths.Work), ReadAll(paths.Emotions)};
    };
    const std::vector<std::string> before = reportBytes();
    const QStringList lines = form_.InterLines();

    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        // Eight presses with each modifier. Tab moves the focus away, so the panel is focused
        // again before every press.
        for (int i = 0; i < 8; ++i) {
            form_.meInter->setFocus();
            ASSERT_TRUE(form_.meInter->hasFocus());
            QTest::keyClick(form_.meInter, Qt::Key_Tab, modifier);
            EXPECT_FALSE(form_.meInter->toPlainText().contains(QLatin1Char('\t')));
        }
    }
    EXPECT_EQ(form_.InterLines(), lines);
    form_.Save();
    EXPECT_EQ(reportBytes(), before);
}

TEST_F(SaveCommandTest, NoOtherCommandRunsInsideSave) {
    form_.OpenRecordFile(
        Write("Respondent 7.Result", record::JoinRecordText(record::SampleRecord())));
    // Ω forces Save to ask its question.
    form_.meInter->setPlainText(QStringLiteral("Ω"));
    const WindowState before = StateOf(form_);
    // The question box runs an event loop of its own; a command chosen then waits its turn.
    form_.SetDialogs({[&](const QString&) {
                          form_.mmSample->trigger();
                          return false;
                      },
                      {}});
    form_.mmSave->trigger();
    EXPECT_EQ(StateOf(form_), before);
    EXPECT_EQ(form_.OutputBaseName(), "Respondent 7");
}

TEST_F(SaveCommandTest, AMissingResultsFolderIsMadeAndFailuresNameTheFile) {
    form_.OpenSample();
    form_.Save();
    EXPECT_EQ(ReadAll(Paths().Text), record::JoinRecordText(record::SampleRecord()));

    // The injected fault makes creating the work report file fail with ENOSPC. The exception must
    // name that file's full path together with the system's text for the error.
    const platform::TWriteFaultScope faults({3, ENOSPC, {}, {}});
    try {
        form_.Save();
        FAIL() << "no exception";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + Paths().Work + ": No space left on device");
    }
}

TEST_F(SaveCommandTest, AFileNameThatIsNotUtf8OpensAndSavesUnderItsOwnBytes) {
    // 0xE9 alone is not valid UTF-8, so the name can be read only in the system's file-name
    // encoding.
    const std::string name = "latin1_\xE9";
    const fs::path path = folder_ / (name + ".Result");
    std::ofstream(path, std::ios::binary) << record::JoinRecordText(record::SampleRecord());
    form_.OpenRecordPath(path.string());
    // The window shows the name as Qt decodes it, while Save writes under the original bytes,
    // which is why Paths(name) finds the file.
    ExpectSampleShown(QFile::decodeName(QByteArray::fromStdString(name)));
    form_.Save();
    EXPECT_EQ(ReadAll(Paths(name).Text), record::JoinRecordText(record::SampleRecord()));
}

TEST_F(SaveCommandTest, ScoresOutsideTheChartsAreShownAndToldOnce) {
    record::TRecordLines lines = record::SampleRecord();
    lines[8] = Utf8ToCp1251(" П   999     6     8     7");
    lines[18] = "  10 -99$FFF   8";
    form_.OpenRecordFile(Write("wide.Result", record::JoinRecordText(lines)));
    // All out-of-range scores of one record go into a single message, with their line numbers. The
    // values are still charted as read, and Save stays enabled.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QStringLiteral("Scores outside the charts' range 0–13 cannot be shown as "
                                      "they are: П Ож-Ид = 999 (line 9), Эс = -99 (line 19), "
                                      "Фа = 4095 (line 19)."));
    EXPECT_EQ(form_.Charts().Models.SeriesOgId->YValue(0), 999);
    EXPECT_TRUE(form_.mmSave->isEnabled());

    form_.OpenRecordFile(SampleFile());
    // A record within range sends no message, so told stays at one.
    EXPECT_EQ(told.size(), 1) << "a record within the range needs no word";
}

} // namespace

// View → Zoom in, Zoom out and Actual size change the screen alone: the
// panels, the charts and the text grow, the charts drawn anew at that scale,
// while the four files Save writes stay byte for byte the same, as they do
// under a dark palette and a larger desktop font; the zoom is kept for the
// next start.
TEST_F(SaveCommandTest, ZoomChangesTheScreenAndNeverTheReport) {
    // Save's four files at zoom 1.0 are the reference. The closure saves again and reads the files
    // back each time it is called.
    form_.OpenSample();
    const auto saved = [this] {
        form_.Save();
        const report::TReportPaths paths = Paths();
        return std::vector<std::string>{ReadAll(paths.Text), ReadAll(paths.General),
                                        ReadAll(paths.Work), ReadAll(paths.Emotions)};
    };
    const std::vector<std::string> plain = saved();
    const QSize chartSize = form_.Charts().ChartOg->size();
    const int fontSize = form_.meInter->font().pixelSize();

    // Each step adds 0.25, so two steps give 1.5. Chart sizes scale with it, the panel font goes
    // from 16 to 24 pixels, and the panel's left edge moves from 512 to 768.
    form_.mmZoomIn->trigger();
    form_.mmZoomIn->trigger();
    ASSERT_EQ(form_.Zoom(), 1.5);
    EXPECT_EQ(form_.Charts().ChartOg->size(), chartSize * 1.5);
    EXPECT_EQ(form_.meInter->font().pixelSize(), fontSize * 3 / 2);
    EXPECT_EQ(form_.meInter->geometry().left(), 768);
    // The zoomed chart paints, at the new scale, without touching what Save takes.
    const QImage shown = form_.Charts().ChartOg->grab().toImage();
    EXPECT_EQ(shown.size(), chartSize * 1.5);
    EXPECT_EQ(saved(), plain) << "Save's files changed with the zoom";

    // The zoom is written to the program settings at once, which is how it is kept for the next
    // start.
    EXPECT_EQ(ui::ProgramSettings().value("View/Zoom").toDouble(), 1.5);
    form_.mmZoomOut->trigger();
    EXPECT_EQ(form_.Zoom(), 1.25);
    // Twenty steps are more than enough to reach kMaxZoom. Zoom stops there and the Zoom in
    // command is disabled.
    for (int i = 0; i < 20; ++i) {
        form_.mmZoomIn->trigger();
    }
    EXPECT_EQ(form_.Zoom(), app::TForm1::kMaxZoom);
    EXPECT_FALSE(form_.mmZoomIn->isEnabled());
    form_.mmActualSize->trigger();
    EXPECT_EQ(form_.Zoom(), 1.0);
    EXPECT_EQ(form_.Charts().ChartOg->size(), chartSize);
    EXPECT_EQ(saved(), plain);

    // Nor do the desktop's palette and font reach the report.
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    QPalette dark = palette;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, Qt::white);
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 1.5);
    QApplication::setPalette(dark);
    QApplication::setFont(larger);
    EXPECT_EQ(saved(), plain) << "Save's files changed with the desktop's palette or font";
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}
