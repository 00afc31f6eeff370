// The program's title and how every window shows a failure: the top-level
// handler's message box.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <string>

namespace ui {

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

} // namespace ui
