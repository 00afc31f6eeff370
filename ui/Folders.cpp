#include "ui/Folders.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "record/RecordFileName.h"
#include "report/OutputFolder.h"
#include "ui/PathText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace ui {

QSettings ProgramSettings() {
    return QSettings(QStringLiteral("Milman"), QStringLiteral("Milman"));
}

namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString DocumentsFolder() {
    // Qt takes the home folder from HOME alone, and "/" when HOME is unset. As
    // glib does, a HOME that is unset or not absolute gives way to the password
    // database; the user's own name for the documents folder (read from under
    // the home's .config by Qt) is then not looked up.
    if (!qgetenv("HOME").startsWith('/')) {
        const QString home = QFile::decodeName(platform::HomeFromUserDatabase().c_str());
        if (home.startsWith(QLatin1Char('/'))) {
            return WithSlash(home) + QStringLiteral("Documents");
        }
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return documents;
}

bool IsRecordName(const QString& name) {
    return record::IsRecordFileName(PathBytes(name));
}

// A folder the program can write into.
bool IsWritableFolder(const QString& folder) {
    return platform::IsWritableFolder(QFile::encodeName(folder).toStdString());
}

// Makes the folder that Save and PDF… write into, by the rule every program's
// output folder follows.
QString MadeFolder(const QString& folder) {
    try {
        report::TOutputFolder(PathBytes(folder)).Make();
    } catch (const report::EOutputFolderError& e) {
        throw platform::EStreamError(
            QCoreApplication::translate("ui::Folders", "Cannot create folder %1: %2")
                .arg(folder, QString::fromStdString(e.Reason()))
                .toStdString());
    }
    return folder;
}

} // namespace

QString SaveFolder(const QString& programFolder, const QString& documentsFolder) {
    QString portable = WithSlash(programFolder) + QStringLiteral("Results/");
    if (IsWritableFolder(portable)) {
        return portable;
    }
    // The portable layout with its Results/ missing: made there.
    if (!QFileInfo::exists(portable) && QFileInfo(WithSlash(programFolder) + "Data").isDir() &&
        QFileInfo(programFolder).isWritable()) {
        return MadeFolder(portable);
    }
    return MadeFolder(WithSlash(documentsFolder) + QStringLiteral("Milman/Results/"));
}

QString SaveFolder(const QString& programFolder) {
    return SaveFolder(programFolder, DocumentsFolder());
}

QString OpenStartFolder(const QString& programFolder, const QString& lastOpenedFile,
                        const QString& documentsFolder) {
    QString data = WithSlash(programFolder) + QStringLiteral("Data");
    if (QFileInfo(data).isDir()) {
        return data;
    }
    if (!lastOpenedFile.isEmpty()) {
        QString folder = QFileInfo(lastOpenedFile).absolutePath();
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return documentsFolder;
}

QString OpenStartFolder(const QString& programFolder, const QString& lastOpenedFile) {
    return OpenStartFolder(programFolder, lastOpenedFile, DocumentsFolder());
}

QString DialogStartFolder(const std::string& folder, const QString& documentsFolder) {
    QString named = PathText(folder);
    if (!folder.empty() && PathBytes(named) == folder && QFileInfo(named).isDir()) {
        return named;
    }
    return QFileInfo(documentsFolder).isDir() ? documentsFolder : QDir::homePath();
}

QString DialogStartFolder(const std::string& folder) {
    return DialogStartFolder(folder, DocumentsFolder());
}

QString AskPdfPath(QWidget* parent, const QString& title, const QString& offered) {
    QString path = QFileDialog::getSaveFileName(
        parent, title, offered, QCoreApplication::translate("ui::Folders", "PDF files (*.pdf)"));
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

QStringList RecordFilesOf(const QString& folder) {
    QStringList names;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (IsRecordName(entry.fileName())) {
            names.append(entry.fileName());
        }
    }
    // Plain code-point order: the same on every machine and in every locale.
    std::sort(names.begin(), names.end());
    return names;
}

QString NeighbourRecordFile(const QString& file, int step) {
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    const QStringList names = RecordFilesOf(folder);
    // The first name after (or the last before) the given one: found by order,
    // so a file renamed or deleted since it was opened still has neighbours.
    if (step > 0) {
        const auto next = std::upper_bound(names.begin(), names.end(), name);
        return next == names.end() ? QString() : folder + QLatin1Char('/') + *next;
    }
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    return at == names.begin() ? QString() : folder + QLatin1Char('/') + *(at - 1);
}

} // namespace ui
