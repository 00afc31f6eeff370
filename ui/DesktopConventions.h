// The desktop conventions of the program's windows: a window's place on the
// screen when it is not maximised, Page Down / Page Up left to an editor while
// it has the focus, the status line that tells where Save and PDF… put their
// files, and messages a screen reader speaks.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QString>

class QMenuBar;
class QResizeEvent;
class QStatusBar;

namespace ui {

// The window's outer rectangle on a screen whose free area is `available`: the
// design bounds where they fit, else moved and shrunk into that area.
QRect FitIntoScreen(const QRect& bounds, const QRect& available);

// Keeps `window`'s outer rectangle, frame included, at `outer` fitted to its
// screen whenever it shows un-maximised, once a window manager has framed it.
void KeepOuterBounds(QWidget* window, const QRect& outer);

// Page Down and Page Up scroll `editor` while it has the focus, as every
// editor does; elsewhere they stay the window's keys.
void LeavePageKeysToEditor(QWidget* editor);

// The palette's link colour, made lighter on a dark window background or
// darker on a light one until it stands at 4.5:1 against it.
QColor ReadableLinkColor(const QPalette& palette);

// Makes a screen reader say `message` now, whatever has the focus: a
// notification inside `host` (a status bar), named by the message, shows anew.
// A screen reader speaks a notification as it shows, but not the change of a
// status bar's text unless the status bar has the focus; Qt has no event that
// announces a text by itself.
void Announce(QWidget* host, const QString& message);

// Announces every message that `bar` shows.
void AnnounceStatusMessages(QStatusBar* bar);

// The status line: a label over the menu bar's right-hand corner, as wide as
// the room the menu items leave, with the path elided in its middle to fit,
// and a link that opens the folder. It is a child of the window, not of the
// menu bar, whose accessible children are its items alone: so assistive
// technology finds it, as a status bar named by its whole message, with an
// action that opens the folder, and hears of each new message.
class TStatusLine : public QLabel {
    Q_OBJECT

public:
    explicit TStatusLine(QMenuBar* bar);

    // `said` holds "%1" where `path` goes. A path ending in "/" is a folder,
    // else a file whose folder the line offers to open.
    void Show(const QString& said, const QString& path);
    // The whole message, the path not elided; empty before the first Show.
    QString Whole() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Opens the folder the message names.
    void OpenFolder() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kPadding = 6;

    static QString LinkText();
    int Room() const;
    void Compose(int width);
    // Puts the line at the menu bar's right end, at the width it asks for.
    void Place();

    QMenuBar* bar_;
    int itemsRight_ = 0;
    QString said_;
    QString path_;
    QString link_;
};

} // namespace ui
