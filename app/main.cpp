// Entry sequence: the command line, the application object and its title, the
// translations, the main window, then the message loop until the main window
// closes. The About box (hidden) is made once the main window has been painted
// for the first time, or when the About command asks for it before that:
// nothing on the screen needs it earlier, and the window shows sooner.
#include "app/About.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/MenuBarStyle.h"
#include "app/Translations.h"
#include "chart/CarriedFonts.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "ui/ErrorBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): no threads yet
    return value == nullptr ? std::string() : std::string(value);
}

std::string NoDisplay() {
    return app::NoDisplayMessage(Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"),
                                 Environment("WAYLAND_DISPLAY"));
}

// Text for standard output: status 0, or 1 with the system's reason when it
// could not all be written (a full disk, say).
int Print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fputs(bytes.constData(), stdout) >= 0 && std::fflush(stdout) == 0) {
        return 0;
    }
    const int error = errno;
    std::fprintf(stderr, "milman: %s\n", platform::SystemErrorText(error).c_str());
    return 1;
}

// What the program says when it shows no window: the help, the version, a
// usage error, or that there is no display. A core application, which needs
// no display, carries the translations.
int AnswerWithoutWindow(int& qtArgc, char** qtArgv, const app::TCommandLine& commandLine) {
    QCoreApplication core(qtArgc, qtArgv);
    app::InstallTranslations(core);
    switch (commandLine.Action) {
    case app::TCommandLine::TAction::Help:
        return Print(app::HelpText());
    case app::TCommandLine::TAction::Version:
        return Print(app::VersionText());
    case app::TCommandLine::TAction::UsageError:
        std::fputs(app::UsageErrorText(commandLine).toLocal8Bit().constData(), stderr);
        return 2;
    case app::TCommandLine::TAction::Run:
        break;
    }
    std::fprintf(stderr, "%s\n", NoDisplay().c_str());
    return 1;
}

// Runs work once, as soon as the event loop is free after window's first
// paint: a window paints itself while it handles its first expose event, so
// the work waits for that event, and then for the loop to come round.
class TAfterFirstPaint : public QObject {
public:
    TAfterFirstPaint(QWindow& window, std::function<void()> work)
        : window_(window), work_(std::move(work)) {
        later_.setSingleShot(true);
        connect(&later_, &QTimer::timeout, this, [this] { work_(); });
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Expose && window_.isExposed()) {
            window_.removeEventFilter(this);
            later_.start(0);
        }
        return false;
    }

private:
    QWindow& window_;
    std::function<void()> work_;
    QTimer later_;
};

} // namespace

int main(int argc, char** argv) {
    // The Qt platform this build asks for, unless the user chose one.
    if (!std::string_view(MILMAN_QT_PLATFORM).empty() && Environment("QT_QPA_PLATFORM").empty()) {
        platform::SetEnvironment("QT_QPA_PLATFORM", MILMAN_QT_PLATFORM);
    }
    const app::TCommandLine commandLine = app::ParseCommandLine(argc, argv);
    // Qt sees the program's name only: the arguments are the program's own, and
    // a file name after "--" must not be taken for one of Qt's options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    if (commandLine.Action != app::TCommandLine::TAction::Run || !NoDisplay().empty()) {
        return AnswerWithoutWindow(qtArgc, qtArgv, commandLine);
    }
    app::TApplication application(qtArgc, qtArgv);
    chart::LoadCarriedFonts(QCoreApplication::applicationDirPath());
    // The windows' texts are translated as they are made.
    app::InstallTranslations(application);
    // The application owns the style from the start, and deletes it at exit.
    auto* style = new app::TMenuBarStyle;
    style->setParent(&application);
    QApplication::setStyle(style);

    app::TForm1 form1;
    std::unique_ptr<app::TAboutBox> aboutBox;
    const auto makeAboutBox = [&aboutBox] {
        if (!aboutBox) {
            aboutBox = std::make_unique<app::TAboutBox>();
        }
    };
    QObject::connect(&form1, &app::TForm1::AboutRequested, &form1, [&aboutBox, &makeAboutBox] {
        makeAboutBox();
        aboutBox->ShowBox();
    });
    // Closing the main window ends the program, whether or not the About box shows.
    QObject::connect(&form1, &app::TForm1::Closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form1.showMaximized();
    const TAfterFirstPaint madeLater(*form1.windowHandle(), makeAboutBox);

    // A results file and a group folder named on the command line open as if
    // chosen in their dialogs, once the loop runs; their names' bytes as given,
    // so that a name that is not valid UTF-8 still opens. A timer object, not
    // QTimer::singleShot with a lambda: the static analyzer takes the slot
    // object that template allocates for a leak.
    QTimer openNamed;
    openNamed.setSingleShot(true);
    QObject::connect(&openNamed, &QTimer::timeout, &form1, [&form1, &commandLine] {
        if (!commandLine.GroupFolder.empty()) {
            ui::RunHandler(
                [&form1, &commandLine] { form1.OpenGroupFolder(commandLine.GroupFolder); });
        }
        if (!commandLine.File.empty()) {
            ui::RunHandler([&form1, &commandLine] { form1.OpenRecordPath(commandLine.File); });
        }
    });
    openNamed.start(0);
    return QApplication::exec();
}
