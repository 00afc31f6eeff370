/*
 * Covers how errors reach the user: the rule that adds a full stop to a message, when a missing
 * display makes the program refuse to start, and how an exception escaping an event handler or a
 * RunHandler callable becomes a critical box titled "Vilcor". BoxShownBy polls every 10 ms while
 * the action runs, records the first modal message box it finds and clicks its OK button so the
 * action can return. DeliverThrowing builds on it by sending a user event to an object whose
 * handler throws. Long path words are shortened in the middle, while the box's details keep the
 * full message.
 */
#include "app/Application.h"
#include "ui/ErrorBox.h"

#include "platform/Exceptions.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The full stop is added only when the message's last character sorts after '.': '/', a digit, a
// letter or '?' gets one, while ')', ',', '!', a space or '.' itself stays bare, and an empty
// message stays empty.
TEST(ComposeErrorMessage, AppendsAFullStopAfterCharactersThatSortAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Done.", "Done."},
        {"Why?", "Why?."},  // '?' sorts after '.'
        {"Stop!", "Stop!"}, // '!' sorts before '.'
        {"(line 21)", "(line 21)"},
        {"a,", "a,"},
        {"path/", "path/."},
        {"2019", "2019."},
        {"Ошибка", "Ошибка."}, // a non-ASCII character sorts after '.'
        {" ", " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::ComposeErrorMessage(c.message), c.shown) << c.message;
    }
}

// A message comes back when the platform is unset or names only window systems that need a display
// (xcb, wayland, in any list or with options after ':') and neither DISPLAY nor WAYLAND_DISPLAY is
// set. Either variable, or offscreen, minimal or vnc anywhere in the platform list, lets the
// program go on.
TEST(NoDisplayMessage, OnlyWhenTheWindowSystemNeedsADisplayAndNoneIsNamed) {
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool refused;
    } cases[] = {
        {"", "", "", true},
        {"xcb", "", "", true},
        {"wayland", "", "", true},
        {"wayland;xcb", "", "", true},
        {"xcb:nograb", "", "", true},
        {"", ":0", "", false},
        {"", "", "wayland-0", false},
        {"xcb", ":1", "", false},
        {"offscreen", "", "", false},
        {"minimal", "", "", false},
        {"wayland;offscreen", "", "", false}, // Qt falls back to the one that works
        {"vnc:size=800x600", "", "", false},
    };
    for (const auto& c : cases) {
        const std::string message = app::NoDisplayMessage(c.platform, c.display, c.wayland);
        EXPECT_EQ(!message.empty(), c.refused)
            << "QT_QPA_PLATFORM=" << c.platform << " DISPLAY=" << c.display
            << " WAYLAND_DISPLAY=" << c.wayland;
        if (c.refused) {
            // A refusal must fit on one line and contain the phrase the command-line run in
            // test_command_line.cpp also looks for.
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
            EXPECT_NE(message.find("cannot open the display"), std::string::npos) << message;
        }
    }
}

// An object whose event handler throws what it is given.
class TThrower : public QObject {
public:
    std::function<void()> Throw;
    // Only a User event calls Throw, so Throw must be set before one is sent; calling an empty
    // std::function would itself throw std::bad_function_call. Other events go to the base
    // handler.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            Throw();
        }
        return QObject::event(e);
    }
};

// The fields are copied out of the box, because clicking OK closes it.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Runs `action` and records the message box it shows, pressing its OK button.
std::optional<ShownBox> BoxShownBy(const std::function<void()>& action) {
    std::optional<ShownBox> shown;
    // Timer ticks are handled only while an event loop runs, here the loop of the modal box that
    // the action opens. If no box appears, the timer never finds one and `shown` stays empty. The
    // watcher stops when it is destroyed on return.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Each tick takes the active modal widget only if it is a QMessageBox. Clicking OK ends
        // the box's loop so that `action` can return.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = ShownBox{box->windowTitle(), box->text(), box->icon()};
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start();
    action();
    return shown;
}

// Delivers an event through the application whose handler runs `thrower`.
std::optional<ShownBox> DeliverThrowing(std::function<void()> thrower) {
    // sendEvent delivers at once, so the handler throws inside this call and any box appears
    // before it returns. `target` is destroyed inside the lambda.
    return BoxShownBy([&] {
        TThrower target;
        target.Throw = std::move(thrower);
        QEvent event(QEvent::User);
        QApplication::sendEvent(&target, &event);
    });
}

// The second delivery shows that events are still handled after an exception escaped. It also
// shows that a plain std::runtime_error is reported like the program's own exceptions, with the
// same full stop.
TEST(TopLevelHandler, ShowsAnEscapingExceptionAndGoesOn) {
    const auto shown = DeliverThrowing(
        [] { throw platform::EConvertError("'  1O' is not a valid integer value"); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Vilcor");
    EXPECT_EQ(shown->text, "'  1O' is not a valid integer value.");
    EXPECT_EQ(shown->icon, QMessageBox::Critical);

    const auto other = DeliverThrowing([] { throw std::runtime_error("Cannot open file x"); });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text, "Cannot open file x.");
}

// An abort shows no box, so the optional stays empty.
TEST(TopLevelHandler, ShowsNothingForAnAbort) {
    EXPECT_FALSE(DeliverThrowing([] { throw platform::EAbort(); }));
}

// RunHandler catches what its callable throws and reports it through the same title and full-stop
// rule as an escaping exception.
TEST(RunHandler, RoutesAFailureToTheSameMessageBox) {
    const auto shown = BoxShownBy(
        [] { ui::RunHandler([] { throw platform::EStreamError("Stream read error"); }); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Vilcor");
    EXPECT_EQ(shown->text, "Stream read error.");
}

// The 200-character folder makes one space-free word longer than 80. That word keeps its start and
// its file name and gets an ellipsis in between, so that no word separated by blanks exceeds 80.
TEST(ElideLongWords, ShortensLongPathsInTheirMiddleKeepingTheFileName) {
    const QString folder = QStringLiteral("/home/user/") + QString(200, QLatin1Char('d'));
    const QString message =
        QStringLiteral("Cannot create file ") + folder +
        QStringLiteral("/Results/11111.Milman.Ож.gif: No space left on device.");
    const QString shown = ui::ElideLongWords(message, 80);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot create file /home/user/dd")));
    EXPECT_TRUE(
        shown.endsWith(QStringLiteral("/Results/11111.Milman.Ож.gif: No space left on device.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    for (const QString& word : shown.split(QLatin1Char(' '))) {
        EXPECT_LE(word.size(), 80);
    }
    // Short words stay as they are.
    EXPECT_EQ(ui::ElideLongWords(QStringLiteral("Cannot open file /a b/c.Result: x"), 80),
              QStringLiteral("Cannot open file /a b/c.Result: x"));
}

// This has its own watcher because BoxShownBy does not record the detailed text. With a
// 300-character folder, the visible text stays under 120 characters yet still ends with the file
// name, while the details hold the whole message with its full stop.
TEST(TopLevelHandler, ElidesALongPathAndKeepsTheWholeMessageInTheDetails) {
    const std::string path = "/tmp/" + std::string(300, 'p') + "/report.gif";
    std::optional<QString> details;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            details = box->detailedText();
            EXPECT_TRUE(box->text().endsWith(QStringLiteral("/report.gif: Is a directory.")));
            EXPECT_LT(box->text().size(), 120);
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start();
    ui::RunHandler([&] { throw platform::EFCreateError(path, "Is a directory"); });
    ASSERT_TRUE(details);
    EXPECT_EQ(details->toStdString(), "Cannot create file " + path + ": Is a directory.");
}

} // namespace
