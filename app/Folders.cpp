#include "app/Folders.h"

#include "platform/Exceptions.h"
#include "record/RecordFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace app {
namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString DocumentsFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return documents;
}

bool IsRecordName(const QString& name) {
    return record::IsRecordFileName(QFile::encodeName(name).toStdString());
}

// A folder the program can write into. access() answers for the effective
// user, root included, and says no on a read-only file system.
bool IsWritableFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(name.constData(), W_OK | X_OK) == 0;
}

} // namespace

QString SaveFolder(const QString& programFolder, const QString& documentsFolder) {
    QString portable = WithSlash(programFolder) + QStringLiteral("Results/");
    if (IsWritableFolder(portable)) {
        return portable;
    }
    // The portable layout with its Results/ missing: Save makes it there.
    if (!QFileInfo::exists(portable) && QFileInfo(WithSlash(programFolder) + "Data").isDir() &&
        QFileInfo(programFolder).isWritable()) {
        return portable;
    }
    QString user = WithSlash(documentsFolder) + QStringLiteral("Milman/Results/");
    const std::string name = QFile::encodeName(user).toStdString();
    std::error_code error;
    std::filesystem::create_directories(name, error);
    if (error) {
        throw platform::EStreamError("Cannot create folder " + name + ": " + error.message());
    }
    return user;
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

} // namespace app
