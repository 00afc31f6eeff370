#include "ui/DesktopConventions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ui {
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

QRect FitIntoScreen(const QRect& bounds, const QRect& available) {
    if (available.isEmpty()) {
        return bounds;
    }
    const int width = std::min(bounds.width(), available.width());
    const int height = std::min(bounds.height(), available.height());
    const int left = std::clamp(bounds.left(), available.left(), available.right() + 1 - width);
    const int top = std::clamp(bounds.top(), available.top(), available.bottom() + 1 - height);
    return {left, top, width, height};
}

void KeepOuterBounds(QWidget* window, const QRect& outer) {
    new TOuterBounds(window, outer);
}

void LeavePageKeysToEditor(QWidget* editor) {
    new TEditorPageKeys(editor);
}

namespace {

// The status line as assistive technology sees it: a status bar named by the
// whole message, whose one action opens the folder.
class TStatusLineAccessible : public QAccessibleWidget {
public:
    explicit TStatusLineAccessible(TStatusLine* line)
        : QAccessibleWidget(line, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Line()->Whole() : QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return Line()->Whole().isEmpty() ? QStringList() : QStringList{pressAction()};
    }
    QString localizedActionDescription(const QString& name) const override {
        return name == pressAction() ? TStatusLine::tr("Open folder")
                                     : QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            Line()->OpenFolder();
        }
    }

private:
    TStatusLine* Line() const { return static_cast<TStatusLine*>(widget()); }
};

// What a screen reader says when a new message shows: a notification inside
// the status bar, named by the message, shown anew for each one. A screen
// reader speaks a notification as it shows, but not a status bar's change of
// name, unless the status bar has the focus.
constexpr const char* kAnnouncementName = "StatusAnnouncement";

QAccessibleInterface* StatusLineAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(TStatusLine::staticMetaObject.className())) {
        return new TStatusLineAccessible(static_cast<TStatusLine*>(object));
    }
    if (key == QLatin1String("QWidget") && object->objectName() == kAnnouncementName) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

// The contrast ratio of two colours, by their relative luminance.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void InstallStatusAccessibility() {
    static const bool kFactoryInstalled = [] {
        QAccessible::installFactory(StatusLineAccessible);
        return true;
    }();
    (void)kFactoryInstalled;
}

} // namespace

QColor ReadableLinkColor(const QPalette& palette) {
    const QColor background = palette.color(QPalette::Window);
    QColor link = palette.color(QPalette::Link);
    // Towards white on a dark background, towards black on a light one, until
    // the link reads at 4.5:1 at least.
    const QColor end = background.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 1; Contrast(link, background) < 4.5 && step <= 10; ++step) {
        const double t = step / 10.0;
        const QColor base = palette.color(QPalette::Link);
        link =
            QColor::fromRgbF(static_cast<float>(base.redF() + (end.redF() - base.redF()) * t),
                             static_cast<float>(base.greenF() + (end.greenF() - base.greenF()) * t),
                             static_cast<float>(base.blueF() + (end.blueF() - base.blueF()) * t));
    }
    return link;
}

void Announce(QWidget* host, const QString& message) {
    InstallStatusAccessibility();
    auto* announcement = host->findChild<QWidget*>(kAnnouncementName, Qt::FindDirectChildrenOnly);
    if (announcement == nullptr) {
        announcement = new QWidget(host);
        announcement->setObjectName(kAnnouncementName);
        announcement->setGeometry(0, 0, 0, 0);
    }
    announcement->hide();
    announcement->setAccessibleName(message);
    announcement->show();
}

void AnnounceStatusMessages(QStatusBar* bar) {
    QObject::connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& message) {
        if (!message.isEmpty()) {
            Announce(bar, message);
        }
    });
}

TStatusLine::TStatusLine(QMenuBar* bar) : QLabel(bar->parentWidget()), bar_(bar) {
    InstallStatusAccessibility();
    setObjectName("StatusLine");
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(this, &QLabel::linkActivated, this, [this] { OpenFolder(); });
    // The menu items keep their places: the label gets only what is right of them.
    for (QAction* action : bar->actions()) {
        itemsRight_ = std::max(itemsRight_, bar->actionGeometry(action).right() + 1);
    }
    bar->installEventFilter(this);
}

void TStatusLine::OpenFolder() const {
    if (!link_.isEmpty()) {
        QDesktopServices::openUrl(QUrl(link_));
    }
}

bool TStatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        Place();
    }
    return QLabel::eventFilter(watched, event);
}

void TStatusLine::Place() {
    const QRect bar = bar_->geometry();
    const int width = sizeHint().width();
    setGeometry(bar.right() + 1 - width, bar.top(), width, bar.height());
    raise();
}

void TStatusLine::Show(const QString& said, const QString& path) {
    const QString folder =
        path.endsWith(QLatin1Char('/')) ? QDir::cleanPath(path) : QFileInfo(path).absolutePath();
    said_ = said;
    path_ = QDir::toNativeSeparators(QDir::cleanPath(path));
    link_ = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    setToolTip(said_.arg(path_));
    Place();
    Compose(width());
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    Announce(this, said_.arg(path_));
}

QString TStatusLine::Whole() const {
    return said_.isEmpty() ? QString() : said_.arg(path_) + QStringLiteral("   ") + LinkText();
}

QSize TStatusLine::sizeHint() const {
    const int whole = fontMetrics().horizontalAdvance(Whole()) + 2 * kPadding;
    return {std::clamp(whole, 0, std::max(0, Room())), QLabel::sizeHint().height()};
}

QSize TStatusLine::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void TStatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Compose(width());
}

QString TStatusLine::LinkText() {
    return tr("Open folder");
}

int TStatusLine::Room() const {
    return bar_->width() - itemsRight_ - 2 * kPadding;
}

void TStatusLine::Compose(int width) {
    if (said_.isEmpty()) {
        return;
    }
    const QFontMetrics metrics = fontMetrics();
    const int fixed =
        metrics.horizontalAdvance(said_.arg(QString()) + QStringLiteral("   ") + LinkText()) +
        2 * kPadding;
    const QString path = metrics.elidedText(path_, Qt::ElideMiddle, std::max(0, width - fixed));
    setText(said_.arg(path.toHtmlEscaped()) + QStringLiteral(" &nbsp; <a href=\"") + link_ +
            QStringLiteral("\" style=\"color: ") + ReadableLinkColor(palette()).name() +
            QStringLiteral("\">") + LinkText() + QStringLiteral("</a>"));
}

} // namespace ui
