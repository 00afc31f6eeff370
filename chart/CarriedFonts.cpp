/*
 * Lists only regular *.ttf files in programFolder/fonts, registers each with Qt as an application
 * font, then maps three requested family names onto Liberation Sans or Liberation Mono.
 */
#include "chart/CarriedFonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace chart {

void LoadCarriedFonts(const QString& programFolder) {
    const QDir folder(programFolder + QStringLiteral("/fonts"));
    const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    if (files.isEmpty()) {
        return;
    }
    for (const QString& file : files) {
        QFontDatabase::addApplicationFont(folder.filePath(file));
    }
    // These substitutions are reached only when at least one .ttf file was listed.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

} // namespace chart
