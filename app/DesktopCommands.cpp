// The main window's desktop conventions: its place on the screen when it is
// not maximised, Page Down / Page Up through the record files of a folder, and
// the status line that tells where Save and PDF… put their files.
#include "app/Application.h"
#include "app/Folders.h"
#include "app/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace app {
namespace {

// The window's bounds are its outer rectangle, frame included, fitted to the
// screen's free area. The frame's size is known only once a window manager has
// framed the window, and the window starts maximised: so when the window shows
// un-maximised with a frame, its client area is fitted inside those bounds.
// The frame a window manager reports first may still be the maximised one, a
// few pixels narrower: the client is fitted again whenever the frame's size
// changes, and only then, so that a window the user moved stays where it is.
// Without a window manager there is no frame, and the client area already is
// the outer rectangle.
class TOuterBounds : public QObject {
public:
    TOuterBounds(QWidget* window, QRect outer) : QObject(window), window_(window), outer_(outer) {
        window->installEventFilter(this);
        settle_.setInterval(kSettleStep);
        connect(&settle_, &QTimer::timeout, this, [this] {
            Fit();
            if (++settleSteps_ >= kSettleSteps) {
                settle_.stop();
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowStateChange:
            // The window manager tells the new frame's size a moment after the
            // state changes, with no event of its own: look again for a while.
            settleSteps_ = 0;
            settle_.start();
            Fit();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            Fit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kSettleStep = 100; // ms
    static constexpr int kSettleSteps = 20; // two seconds

    void Fit() {
        if (!window_->isVisible() ||
            (window_->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0) {
            return;
        }
        const QRect frame = window_->frameGeometry();
        const QRect client = window_->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        if (margins.isNull() || margins == fittedTo_) {
            return; // not framed (yet), or already fitted to this frame
        }
        fittedTo_ = margins;
        const QScreen* screen = window_->screen();
        const QRect outer =
            screen == nullptr ? outer_ : FitIntoScreen(outer_, screen->availableGeometry());
        window_->setGeometry(outer.marginsRemoved(margins));
    }

    QWidget* window_;
    QRect outer_;
    QMargins fittedTo_;
    QTimer settle_;
    int settleSteps_ = 0;
};

// Page Down and Page Up belong to the text panel while it has the focus: it
// scrolls, as every editor does. Elsewhere they stay the window's keys.
class TEditorPageKeys : public QObject {
public:
    explicit TEditorPageKeys(QWidget* editor) : QObject(editor) {
        editor->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers =
                key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
            if ((key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) &&
                modifiers == Qt::NoModifier) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The status line: a label in the menu bar's right-hand corner, as wide as the
// room the menu items leave, with the path elided in its middle to fit.
class TStatusLine : public QLabel {
public:
    explicit TStatusLine(QMenuBar* bar) : QLabel(bar), bar_(bar) {
        setObjectName("StatusLine");
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(this, &QLabel::linkActivated, this,
                [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
        // The menu items keep their places: the label gets only what is right of them.
        for (QAction* action : bar->actions()) {
            itemsRight_ = std::max(itemsRight_, bar->actionGeometry(action).right() + 1);
        }
    }

    // `said` holds "%1" where the path goes.
    void Show(const QString& said, const QString& path, const QString& folder) {
        said_ = said;
        path_ = path;
        link_ = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
        setToolTip(said_.arg(path_));
        updateGeometry();
        // The menu bar places its corner widget, at the width the widget asks
        // for, only when it lays itself out: as on a resize.
        QResizeEvent relayout(bar_->size(), bar_->size());
        QCoreApplication::sendEvent(bar_, &relayout);
        Compose(width());
    }

    // The whole message, the path not elided.
    QString Whole() const {
        return said_.isEmpty() ? QString() : said_.arg(path_) + QStringLiteral("   ") + LinkText();
    }

    QSize sizeHint() const override {
        const int whole = fontMetrics().horizontalAdvance(Whole()) + 2 * kPadding;
        return {std::clamp(whole, 0, std::max(0, Room())), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Compose(width());
    }

private:
    static constexpr int kPadding = 6;

    static QString LinkText() { return TForm1::tr("Open folder"); }

    int Room() const { return bar_->width() - itemsRight_ - 2 * kPadding; }

    void Compose(int width) {
        if (said_.isEmpty()) {
            return;
        }
        const QFontMetrics metrics = fontMetrics();
        const int fixed =
            metrics.horizontalAdvance(said_.arg(QString()) + QStringLiteral("   ") + LinkText()) +
            2 * kPadding;
        const QString path = metrics.elidedText(path_, Qt::ElideMiddle, std::max(0, width - fixed));
        setText(said_.arg(path.toHtmlEscaped()) + QStringLiteral(" &nbsp; <a href=\"") + link_ +
                QStringLiteral("\">") + LinkText() + QStringLiteral("</a>"));
    }

    QMenuBar* bar_;
    int itemsRight_ = 0;
    QString said_;
    QString path_;
    QString link_;
};

void TForm1::CreateDesktopCommands() {
    new TOuterBounds(this, kFormBounds);
    new TEditorPageKeys(meInter);

    // Window-wide keys with no menu item: the menu bar keeps its items. With
    // Ctrl they work everywhere, also in the text panel.
    const auto addKey = [this](const char* name, Qt::Key key, int step) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcuts({QKeySequence(key), QKeySequence(Qt::CTRL | key)});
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

void TForm1::ShowStatus(const QString& said, const QString& path) {
    if (statusLine_ == nullptr) {
        statusLine_ = new TStatusLine(menuBar());
        menuBar()->setCornerWidget(statusLine_, Qt::TopRightCorner);
        statusLine_->show();
    }
    const QString folder =
        path.endsWith(QLatin1Char('/')) ? QDir::cleanPath(path) : QFileInfo(path).absolutePath();
    statusLine_->Show(said, QDir::toNativeSeparators(QDir::cleanPath(path)), folder);
}

void TForm1::ShowSavedIn(const QString& folder) {
    ShowStatus(tr("Saved into %1"), folder + (folder.endsWith(QLatin1Char('/')) ? "" : "/"));
}

void TForm1::ShowWrittenFile(const QString& path) {
    ShowStatus(tr("Wrote %1"), path);
}

QString TForm1::StatusText() const {
    return statusLine_ == nullptr ? QString() : statusLine_->Whole();
}

} // namespace app
