// The main window as a desktop window: the panels reachable at every window
// size, the status line beside the menu, the keys of the text panel, the title
// and the first hint.
#include "app/MainForm.h"
#include "app/Resources.h"
#include "ui/DesktopConventions.h"

#include "record/Record.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FitIntoScreen, KeepsTheBoundsWhereTheyFitElseMovesAndShrinksThem) {
    const QRect design = app::kFormBounds;
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, design},
        {{0, 0, 1302, 890}, design},                     // just room
        {{0, 0, 1366, 768}, {292, 0, 1010, 768}},        // too low: moved up and shrunk
        {{0, 28, 1366, 740}, {292, 28, 1010, 740}},      // a panel at the top
        {{0, 0, 1280, 1024}, {270, 110, 1010, 780}},     // too narrow for the left edge
        {{0, 0, 800, 600}, {0, 0, 800, 600}},            // smaller both ways
        {{1920, 0, 1280, 1024}, {1920, 110, 1010, 780}}, // a second screen to the right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::FitIntoScreen(design, c.available), c.expected)
            << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x"
            << c.available.height();
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_.show();
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }
    QString Write(const std::string& name) {
        const fs::path path = temp_.Path() / name;
        std::ofstream(path, std::ios::binary) << record::JoinRecordText(record::SampleRecord());
        return QString::fromStdString(path.string());
    }
    QScrollArea* PanelsArea() { return form_.findChild<QScrollArea*>("PanelsArea"); }
    // Sets the client area's size and lets the layouts follow.
    void Resize(QSize size) {
        form_.resize(size);
        QApplication::processEvents();
    }

    testsupport::TTempFolder temp_;
    app::TForm1 form_;
};

// Whatever the window's size, each pixel of the 1024 x 721 panels is in the
// window or can be scrolled into it; scroll bars show only where needed.
TEST_F(WindowTest, ThePanelsCanAlwaysBeScrolledIntoView) {
    form_.OpenSample();
    QScrollArea* area = PanelsArea();
    ASSERT_NE(area, nullptr) << "the panels are not in a scrolling area";
    const QSize panels(app::TForm1::kPanelsWidth, app::TForm1::kPanelsHeight);
    const QSize sizes[] = {
        {1008, 755},  // the design size, frame removed
        {1366, 723},  // maximised on a 1366 x 768 screen
        {1008, 743},  // un-maximised there
        {1100, 800},  // room for all
        {1280, 1005}, // maximised on 1280 x 1024
        {600, 400},
    };
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        Resize(size);
        const QWidget* viewport = area->viewport();
        const QRect shown(viewport->mapTo(&form_, QPoint(0, 0)), viewport->size());
        EXPECT_TRUE(form_.rect().contains(shown)) << "the viewport runs out of the window";
        EXPECT_GE(shown.top(), form_.menuBar()->geometry().bottom() + 1);
        const QScrollBar* across = area->horizontalScrollBar();
        const QScrollBar* down = area->verticalScrollBar();
        EXPECT_EQ(viewport->width() + across->maximum(),
                  std::max(viewport->width(), panels.width()));
        EXPECT_EQ(viewport->height() + down->maximum(),
                  std::max(viewport->height(), panels.height()));
        EXPECT_EQ(across->isVisible(), viewport->width() < panels.width());
        EXPECT_EQ(down->isVisible(), viewport->height() < panels.height());
        // The panels stay at their places inside the area.
        EXPECT_EQ(form_.meInter->geometry(), QRect(512, 400, 512, 321));
        EXPECT_EQ(form_.Charts().ChartE->geometry(), QRect(0, 400, 512, 321));
    }
}

TEST_F(WindowTest, TheStatusLineStandsBesideTheMenuAndCoversNothing) {
    form_.OpenSample();
    for (const QSize size : {QSize(1008, 755), QSize(1366, 723)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        Resize(size);
        const QRect central = form_.centralWidget()->geometry();
        const QRect bar = form_.menuBar()->geometry();
        std::vector<QRect> items;
        for (QAction* action : form_.menuBar()->actions()) {
            items.push_back(form_.menuBar()->actionGeometry(action));
        }
        const QString folder = QStringLiteral("/home/user/Documents/Milman/Results/");
        form_.ShowSavedIn(folder);
        QApplication::processEvents();

        EXPECT_EQ(form_.centralWidget()->geometry(), central) << "the panels lost room";
        EXPECT_EQ(form_.menuBar()->geometry(), bar);
        const QStatusBar* statusBar = form_.findChild<QStatusBar*>();
        EXPECT_TRUE(statusBar == nullptr || !statusBar->isVisible());
        const auto* line = form_.findChild<QLabel*>("StatusLine");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        // Over the menu bar, at its right end, yet the window's child: the
        // menu bar's accessible children are its items alone.
        EXPECT_EQ(line->parentWidget(), &form_);
        EXPECT_EQ(line->geometry().right(), bar.right());
        EXPECT_EQ(line->geometry().top(), bar.top());
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<QLabel*>(line));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::StatusBar);
        EXPECT_EQ(accessible->text(QAccessible::Name), form_.StatusText());
        EXPECT_EQ(accessible->parent(), QAccessible::queryAccessibleInterface(&form_));
        // Each message shows anew as a notification in it, which a screen
        // reader speaks as it shows.
        auto* announcement = line->findChild<QWidget*>("StatusAnnouncement");
        ASSERT_NE(announcement, nullptr);
        EXPECT_TRUE(announcement->isVisible());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(announcement);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::Notification);
        EXPECT_EQ(spoken->text(QAccessible::Name),
                  QStringLiteral("Saved into /home/user/Documents/Milman/Results"));
        EXPECT_EQ(announcement->size(), QSize(0, 0)) << "it is heard, not seen";
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(form_.menuBar()->actionGeometry(form_.menuBar()->actions()[int(i)]), items[i])
                << "menu item " << i << " moved";
            EXPECT_LT(items[i].right(), line->geometry().left()) << "menu item " << i;
        }
        EXPECT_LE(line->geometry().right(), form_.menuBar()->width());
        EXPECT_TRUE(form_.StatusText().contains(QStringLiteral("/home/user/Documents/Milman/"
                                                               "Results")))
            << form_.StatusText().toStdString();
    }
}

TEST_F(WindowTest, ALongPathIsElidedInTheStatusLineAndWholeInItsText) {
    form_.OpenSample();
    Resize({1008, 755});
    QString folder = QStringLiteral("/home/user");
    for (int i = 0; i < 30; ++i) {
        folder += QStringLiteral("/folder%1").arg(i);
    }
    form_.ShowSavedIn(folder + "/");
    QApplication::processEvents();
    const auto* line = form_.findChild<QLabel*>("StatusLine");
    ASSERT_NE(line, nullptr);
    const QString shown = line->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("folder29"))) << "the end of the path shows";
    EXPECT_TRUE(shown.contains(QStringLiteral("Open folder")));
    EXPECT_LE(line->geometry().right(), form_.menuBar()->width());
    const QRect last = form_.menuBar()->actionGeometry(form_.menuBar()->actions().constLast());
    EXPECT_FALSE(last.isEmpty()) << "the last menu item was pushed out";
    EXPECT_LT(last.right(), line->geometry().left());
    EXPECT_TRUE(form_.StatusText().contains(folder)) << form_.StatusText().toStdString();
}

// Page Down and Page Up scroll the text panel where it has the focus; elsewhere
// they step through the folder's records, and with Ctrl they do so everywhere.
TEST_F(WindowTest, PageKeysScrollTheTextPanelAndStepThroughRecordsElsewhere) {
    const QString first = Write("a.Result");
    Write("b.Result");
    Write("c.Result");
    form_.OpenRecordFile(first);
    // More text than the panel shows, so that it can scroll.
    QStringList lines = form_.InterLines();
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("note %1").arg(i);
    }
    form_.meInter->setPlainText(lines.join('\n'));
    QScrollBar* scroll = form_.meInter->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);

    form_.meInter->setFocus();
    ASSERT_TRUE(form_.meInter->hasFocus());
    QTest::keyClick(form_.meInter, Qt::Key_PageDown);
    EXPECT_EQ(form_.OutputBaseName(), "a") << "Page Down in the text panel opened a record";
    EXPECT_GT(scroll->value(), 0) << "Page Down did not scroll the text";
    const int scrolled = scroll->value();
    QTest::keyClick(form_.meInter, Qt::Key_PageUp);
    EXPECT_EQ(form_.OutputBaseName(), "a");
    EXPECT_LT(scroll->value(), scrolled);

    QTest::keyClick(form_.meInter, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form_.OutputBaseName(), "b");
    QTest::keyClick(form_.meInter, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form_.OutputBaseName(), "a");

    // Without the text panel's focus, the plain keys step too.
    form_.meInter->clearFocus();
    form_.setFocus();
    QTest::keyClick(&form_, Qt::Key_PageDown);
    EXPECT_EQ(form_.OutputBaseName(), "b");
    QTest::keyClick(&form_, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form_.OutputBaseName(), "c");
    QTest::keyClick(&form_, Qt::Key_PageUp);
    EXPECT_EQ(form_.OutputBaseName(), "b");
}

TEST_F(WindowTest, TheTitleNamesTheRecordAndTheHintShowsOnlyBeforeOne) {
    const QString caption = QStringLiteral("KELTA - Анкета Мильмана");
    EXPECT_EQ(form_.windowTitle(), caption);
    const auto* hint = form_.findChild<QLabel*>("Hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Open a results file (Ctrl+O) or the Sample"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(hint->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    form_.OpenRecordFile(Write("Respondent 7.Result"));
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Respondent 7 — ") + caption);
    EXPECT_FALSE(hint->isVisible());
    form_.OpenSample();
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("11111.Milman — ") + caption);
    EXPECT_FALSE(hint->isVisible());
}

} // namespace

// The status line's link reads at 4.5:1 at least against the window under a
// light and a dark palette, and keeps the palette's own colour where it does.
TEST(ReadableLinkColor, StandsAtLeastFourAndAHalfToOneOnLightAndDark) {
    const auto contrast = [](const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        const double x = luminance(a);
        const double y = luminance(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    struct TCase {
        QColor Window;
        QColor Link;
        bool Kept;
    };
    for (const TCase& c : {TCase{QColor(239, 239, 239), QColor(0, 0, 255), true},
                           TCase{QColor(53, 53, 53), QColor(0, 0, 255), false},
                           TCase{QColor(30, 30, 30), QColor(42, 130, 218), false},
                           TCase{QColor(255, 255, 255), QColor(120, 170, 255), false}}) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.Window);
        palette.setColor(QPalette::Link, c.Link);
        const QColor link = ui::ReadableLinkColor(palette);
        EXPECT_GE(contrast(link, c.Window), 4.5) << c.Window.name().toStdString();
        EXPECT_EQ(link == c.Link, c.Kept) << c.Window.name().toStdString();
    }
}

// On a screen of two device pixels per pixel, the menu's glyphs come from
// pictures drawn at that size, not enlarged from the small ones.
TEST(MenuGlyphs, HaveTheirOwnPicturesAtTwiceTheSize) {
    for (const auto& [icon, file] : {std::pair{app::OpenGlyph(), ":/milman/open16@2x.png"},
                                     std::pair{app::SaveGlyph(), ":/milman/save16@2x.png"}}) {
        const QPixmap fine = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(fine.size(), QSize(32, 32)) << file;
        EXPECT_EQ(fine.devicePixelRatio(), 2.0) << file;
        EXPECT_EQ(
            fine.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(QString::fromLatin1(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << file;
    }
}
