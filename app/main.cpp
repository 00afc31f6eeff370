// Entry sequence: the application object and its title, the main window, the
// About box (hidden), then the message loop until the main window closes.
#include "app/About.h"
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/MenuBarStyle.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): no threads yet
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

int main(int argc, char** argv) {
    const std::string noDisplay = app::NoDisplayMessage(
        Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"));
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "%s\n", noDisplay.c_str());
        return 1;
    }
    app::TApplication application(argc, argv);
    // The application owns the style from the start, and deletes it at exit.
    auto* style = new app::TMenuBarStyle;
    style->setParent(&application);
    QApplication::setStyle(style);

    app::TForm1 form1;
    app::TAboutBox aboutBox;
    QObject::connect(&form1, &app::TForm1::AboutRequested, &aboutBox, &app::TAboutBox::ShowBox);
    // Closing the main window ends the program, whether or not the About box shows.
    QObject::connect(&form1, &app::TForm1::Closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form1.showMaximized();

    // A results file named on the command line opens as if chosen in the dialog,
    // once the loop runs. A timer object, not QTimer::singleShot with a lambda:
    // the static analyzer takes the slot object that template allocates for a leak.
    QTimer openNamedFile;
    if (argc > 1) {
        // The name's bytes as given: a name that is not valid UTF-8 still opens.
        const std::string path = argv[1];
        openNamedFile.setSingleShot(true);
        QObject::connect(&openNamedFile, &QTimer::timeout, &form1, [&form1, path] {
            app::RunHandler([&form1, &path] { form1.OpenRecordPath(path); });
        });
        openNamedFile.start(0);
    }
    return QApplication::exec();
}
