// File names cross between Qt's text and the system's bytes here: the bytes
// are what every file call takes, the text what the window shows. Qt decodes
// by the locale and keeps a byte it cannot decode, so a name survives the
// round trip.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace ui {

inline std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QString PathText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace ui
