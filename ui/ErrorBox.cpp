/*
 * Turns an exception into a message box. ShowException rethrows the pointer to sort it: EAbort
 * shows nothing, other exceptions give their what() or a translated fallback. The text gets a
 * closing full stop, then long words are shortened, and the full text goes into the box's details
 * when the two differ. RunHandler sends anything a handler throws to ShowException.
 */
#include "ui/ErrorBox.h"

#include "platform/Exceptions.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {

std::string ComposeErrorMessage(const std::string& message) {
    // The unsigned cast makes UTF-8 bytes count as above '.'. Example: "Disk full" gains a ".",
    // but "Disk full)" does not, since ')' sorts before '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

QString ElideLongWords(const QString& message, int maxLength) {
    QString shown;
    int start = 0;
    while (start < message.size()) {
        int end = message.indexOf(QLatin1Char(' '), start);
        if (end < 0) {
            end = static_cast<int>(message.size());
        }
        const QString word = message.mid(start, end - start);
        if (word.size() > maxLength) {
            // With maxLength 80, a word keeps its first 20 and last 59 characters around "…", 80
            // in all.
            const int head = maxLength / 4;
            shown += word.left(head) + QStringLiteral("…") + word.right(maxLength - head - 1);
        } else {
            shown += word;
        }
        if (end < message.size()) {
            shown += QLatin1Char(' ');
        }
        // Each blank is passed over and written back, so a run of blanks gives empty words and
        // keeps the spacing.
        start = end + 1;
    }
    return shown;
}

void ShowException(const std::exception_ptr& error) {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const platform::EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = QCoreApplication::translate("ui::ErrorBox", "Unknown exception").toStdString();
    }
    const QString full = QString::fromStdString(ui::ComposeErrorMessage(message));
    const QString shown = ui::ElideLongWords(full);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ui::kApplicationTitle), shown,
                    QMessageBox::Ok, QApplication::activeWindow());
    if (shown != full) {
        box.setDetailedText(full);
    }
    box.exec();
}

void RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ui::ShowException(std::current_exception());
    }
}

} // namespace ui
