// The program's language: English in the source, a shipped translation
// (Russian) chosen by the system's locale, and Qt's own translations of its
// dialogs and buttons in the same language.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace app {

// The language to translate into, out of `shipped` (such as "ru"), for a
// user whose languages in order of preference are `uiLanguages` (as
// QLocale::uiLanguages() gives them: "ru-RU", "en", "de_AT"…). The first
// language that is English or shipped decides; English, the source, is the
// empty string, as is a list with neither.
QString ChosenLanguage(const QStringList& uiLanguages, const QStringList& shipped);

// The languages whose translation the program carries inside itself.
QStringList ShippedLanguages();

// Installs into `application` the program's translation for `locale` and
// Qt's own for the same language, when there is one; they belong to the
// application and stay until it ends. Call it before any window is built:
// texts are translated as the windows are made. Returns the language chosen
// ("" for English).
QString InstallTranslations(QCoreApplication& application,
                            const QLocale& locale = QLocale::system());

} // namespace app
