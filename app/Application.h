// The application object: it shows an exception escaping an event handler
// (ui/ErrorBox.h) instead of ending the program.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <string>

namespace app {

// Why the program cannot show its window: non-empty when the window system
// Qt would use needs a display server and the environment names none
// (QT_QPA_PLATFORM unset or naming only xcb or wayland, DISPLAY and
// WAYLAND_DISPLAY both unset). QApplication would abort there with a long
// message; the program says this one line instead and ends. Other platforms
// (offscreen, vnc…) need no display.
std::string NoDisplayMessage(const std::string& platform, const std::string& display,
                             const std::string& waylandDisplay);

class TApplication : public QApplication {
public:
    // Also shows the notes of an output folder's recovery, in a warning box
    // once the command that wrote returns.
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Catches what escapes an event handler and shows it; the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTimer notesTimer_; // shows the notes of recovery
};

} // namespace app
