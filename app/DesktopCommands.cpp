// The main window's desktop conventions: Page Down / Page Up through the record
// files of a folder, and the status line that tells where Save put the report.
#include "app/Application.h"
#include "app/Folders.h"
#include "app/MainForm.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTextDocumentFragment>
#include <QUrl>

namespace app {
namespace {

// The window's bounds (left 292, top 110, width 1010, height 780) are its outer
// rectangle, frame included. The frame's size is known only once a window
// manager has framed the window, and the window starts maximised: so the first
// time the window shows un-maximised with a frame, its client area is fitted
// inside those bounds. Without a window manager there is no frame, and the
// client area already is the outer rectangle.
class TOuterBounds : public QObject {
public:
    TOuterBounds(QWidget* window, QRect outer) : QObject(window), window_(window), outer_(outer) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Fit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit() {
        if (done_ || !window_->isVisible() ||
            (window_->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0) {
            return;
        }
        const QRect frame = window_->frameGeometry();
        const QRect client = window_->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        if (margins.isNull()) {
            return; // not framed (yet)
        }
        done_ = true;
        window_->setGeometry(outer_.marginsRemoved(margins));
    }

    QWidget* window_;
    QRect outer_;
    bool done_ = false;
};

} // namespace

void TForm1::CreateDesktopCommands() {
    new TOuterBounds(this, QRect(292, 110, 1010, 780));

    // Window-wide keys with no menu item: the menu bar keeps its four items.
    const auto addKey = [this](const char* name, Qt::Key key, int step) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, step] { RunCommand([this, step] { OpenNeighbourRecord(step); }); });
    };
    addKey("mmNextRecord", Qt::Key_PageDown, 1);
    addKey("mmPreviousRecord", Qt::Key_PageUp, -1);
}

void TForm1::OpenNeighbourRecord(int step) {
    if (recordCursor_.isEmpty()) {
        return; // nothing opened from a folder yet
    }
    const QString next = NeighbourRecordFile(recordCursor_, step);
    if (next.isEmpty()) {
        return;
    }
    // A file that fails to open still counts as reached, so that the next key
    // press moves past it instead of repeating its message.
    recordCursor_ = next;
    OpenRecordFile(next);
}

void TForm1::ShowSavedIn(const QString& folder) {
    if (statusLine_ == nullptr) {
        statusLine_ = new QLabel(this);
        statusLine_->setObjectName("StatusLine");
        statusLine_->setTextFormat(Qt::RichText);
        statusLine_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
        connect(statusLine_, &QLabel::linkActivated, this,
                [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
        statusBar()->setObjectName("StatusBar");
        statusBar()->addWidget(statusLine_, 1);
    }
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    statusLine_->setText(
        QStringLiteral("Saved into %1 &nbsp; <a href=\"%2\">Open folder</a>")
            .arg(shown.toHtmlEscaped(),
                 QUrl::fromLocalFile(QDir::cleanPath(folder)).toString(QUrl::FullyEncoded)));
}

QString TForm1::StatusText() const {
    return statusLine_ == nullptr
               ? QString()
               : QTextDocumentFragment::fromHtml(statusLine_->text()).toPlainText();
}

} // namespace app
