#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace app {
namespace {

// Where the build puts the compiled translations among the resources.
constexpr const char* kTranslationsFolder = ":/i18n";

// The translations' file names: "milman_ru.qm".
const QString kPrefix = QStringLiteral("milman_");
const QString kSuffix = QStringLiteral(".qm");

// "ru" of "ru-RU", "ru_RU" or "ru".
QString LanguageOf(const QString& uiLanguage) {
    qsizetype end = 0;
    while (end < uiLanguage.size() && uiLanguage[end] != u'-' && uiLanguage[end] != u'_') {
        ++end;
    }
    return uiLanguage.left(end).toLower();
}

// Loads `file` from `folder` into a translator owned by the application and
// installs it; false when there is no such file.
bool Install(QCoreApplication& application, const QString& file, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder)) {
        return false;
    }
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
    return true;
}

} // namespace

QString ChosenLanguage(const QStringList& uiLanguages, const QStringList& shipped) {
    for (const QString& uiLanguage : uiLanguages) {
        QString language = LanguageOf(uiLanguage);
        if (language == QStringLiteral("en")) {
            return {};
        }
        if (shipped.contains(language)) {
            return language;
        }
    }
    return {};
}

QStringList ShippedLanguages() {
    QStringList languages;
    const QStringList files = QDir(QString::fromLatin1(kTranslationsFolder))
                                  .entryList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files);
    for (const QString& file : files) {
        languages << file.mid(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size());
    }
    return languages;
}

QString InstallTranslations(QCoreApplication& application, const QLocale& locale) {
    QString language = ChosenLanguage(locale.uiLanguages(), ShippedLanguages());
    if (language.isEmpty()) {
        return {};
    }
    Install(application, kPrefix + language, QString::fromLatin1(kTranslationsFolder));
    // Qt's dialogs, buttons and shortcuts: from translations/ beside the
    // program where it carries them (the portable Windows folder), else from
    // Qt's; a system without Qt's translations shows them in English.
    const QString qtFile = QStringLiteral("qtbase_") + language;
    if (!Install(application, qtFile,
                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))) {
        Install(application, qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    return language;
}

} // namespace app
