// The application object: its title and the top-level handler that shows an
// exception escaping a command instead of ending the program.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <string>

namespace app {

// The application title: the caption of the program's message boxes.
inline const char* const kApplicationTitle = "Vilcor";

// The text the top-level handler shows for an exception message: a "." is
// appended when the message is not empty and its last character sorts after
// "." (a plain byte comparison).
std::string ComposeErrorMessage(const std::string& message);

// A message as the message box shows it: a word (a run of characters without
// a blank, such as a path) longer than maxLength characters keeps its start and
// its end, the file name, around a "…", so that the box stays narrow and the
// file name visible.
QString ElideLongWords(const QString& message, int maxLength = 80);

// Shows `error` the way the top-level handler does: nothing for an EAbort,
// otherwise a message box with the error icon, an OK button and the caption
// "Vilcor". A long path is elided in its middle; the box's details then hold
// the whole message.
void ShowException(const std::exception_ptr& error);

// Runs a command handler; an exception escaping it goes to ShowException, so
// that it never unwinds through the window system's own code.
void RunHandler(const std::function<void()>& handler);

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
