#include "app/Application.h"

#include "ui/ErrorBox.h"

#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"

#include <QFont>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <mutex>

namespace app {
namespace {

// The notes of a folder's recovery not shown yet, and their guard: a write may
// run on another thread than the window's.
std::mutex gNotesMutex;
QStringList gPendingNotes;
// Shows the pending notes once the event loop runs again (TApplication's).
QTimer* gNotesTimer = nullptr;

// Shows every pending note in one warning box: a command that writes many
// files into a folder with planted journals is not followed by a box each.
void ShowPendingNotes() {
    QStringList notes;
    {
        const std::lock_guard<std::mutex> lock(gNotesMutex);
        notes.swap(gPendingNotes);
    }
    if (notes.isEmpty()) {
        return;
    }
    const QString full = notes.join(QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui::kApplicationTitle),
                    ui::ElideLongWords(full), QMessageBox::Ok, QApplication::activeWindow());
    box.setDetailedText(full);
    box.exec();
}

// A note of recovery (a journal or a file it left alone), shown once the
// command that wrote has returned to the event loop. The timer is started
// through the loop of its own thread, whichever thread wrote.
void TellRecoveryNote(const std::string& note) {
    const std::lock_guard<std::mutex> lock(gNotesMutex);
    gPendingNotes.push_back(QString::fromStdString(ui::ComposeErrorMessage(note)));
    if (gNotesTimer != nullptr) {
        QMetaObject::invokeMethod(gNotesTimer, "start", Qt::QueuedConnection);
    }
}

} // namespace

std::string NoDisplayMessage(const std::string& platform, const std::string& display,
                             const std::string& waylandDisplay) {
    if (!display.empty() || !waylandDisplay.empty()) {
        return {};
    }
    // QT_QPA_PLATFORM may list several platforms to try, each with options
    // after a colon: "wayland;xcb", "xcb:nograb".
    std::size_t start = 0;
    while (start <= platform.size()) {
        std::size_t end = platform.find(';', start);
        if (end == std::string::npos) {
            end = platform.size();
        }
        const std::string entry = platform.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty() && name != "xcb" && name.rfind("wayland", 0) != 0) {
            return {};
        }
        start = end + 1;
    }
    return QCoreApplication::translate("app::Application",
                                       "milman: cannot open the display: no graphical session "
                                       "(DISPLAY and WAYLAND_DISPLAY are unset)")
        .toStdString();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title names the application; it is not appended to window captions.
    setApplicationName(QString::fromUtf8(ui::kApplicationTitle));
    // The windows ask for the classic dialog font by name; Linux has no such
    // font, and the default fallback is too wide for the fixed-size labels.
    // Liberation Sans has Arial's metrics, the closest match.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // What an output folder's recovery leaves alone (a journal that this
    // program did not write there) is told in a box, not on a terminal that
    // a desktop user does not see.
    notesTimer_.setSingleShot(true);
    connect(&notesTimer_, &QTimer::timeout, this, &ShowPendingNotes);
    {
        const std::lock_guard<std::mutex> lock(gNotesMutex);
        gNotesTimer = &notesTimer_;
    }
    platform::SetRecoveryNotes(&TellRecoveryNote);
}

TApplication::~TApplication() {
    platform::SetRecoveryNotes({});
    const std::lock_guard<std::mutex> lock(gNotesMutex);
    gNotesTimer = nullptr;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ui::ShowException(std::current_exception());
        return false;
    }
}

} // namespace app
