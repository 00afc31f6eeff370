// The main window's desktop conventions: Page Down / Page Up through the record
// files of a folder, and the status line that tells where Save put the report.
#include "app/Application.h"
#include "app/Folders.h"
#include "app/MainForm.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTextDocumentFragment>
#include <QUrl>

namespace app {

void TForm1::CreateDesktopCommands() {
    // Window-wide keys with no menu item: the menu bar keeps its four items.
    const auto addKey = [this](const char* name, Qt::Key key, int step) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, step] { RunHandler([this, step] { OpenNeighbourRecord(step); }); });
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
