// The window in the user's language, chosen by the system locale as the
// program chooses it: CTest runs the Russian cases with LANG or LANGUAGE
// naming Russian, the English ones with neither. The program's additions
// follow the language; the texts the program has always had (caption, Open,
// Save, О программе, the About box) stay as they are; Qt's own buttons
// follow the language through Qt's translations.
#include "app/About.h"
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/Translations.h"
#include "group/GroupWindow.h"
#include "group/NotReadText.h"
#include "platform/TextEncoding.h"
#include "record/Record.h"
#include "study/ReadRecords.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

// A text as text in a failure's message.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Every text a user sees of the window that does not change with the record.
struct TWindowTexts {
    QString Caption;
    QString Open;
    QString Save;
    QString Print;
    QString Pdf;
    QString Sample;
    QString About;
    QString Hint;
};

TWindowTexts TextsOf(const app::TForm1& form) {
    const auto* hint = form.findChild<QLabel*>("Hint");
    return {form.windowTitle(),   form.mmOpen->text(),
            form.mmSave->text(),  form.mmPrint->text(),
            form.mmPdf->text(),   form.mmSample->text(),
            form.mmAbout->text(), hint == nullptr ? QString() : hint->text()};
}

void ExpectTexts(const TWindowTexts& shown, const TWindowTexts& expected) {
    EXPECT_EQ(shown.Caption, expected.Caption);
    EXPECT_EQ(shown.Open, expected.Open);
    EXPECT_EQ(shown.Save, expected.Save);
    EXPECT_EQ(shown.Print, expected.Print);
    EXPECT_EQ(shown.Pdf, expected.Pdf);
    EXPECT_EQ(shown.Sample, expected.Sample);
    EXPECT_EQ(shown.About, expected.About);
    EXPECT_EQ(shown.Hint, expected.Hint);
}

// The messages the window gives on opening a record with a score off the
// charts and on saving text that Windows-1251 lacks.
QStringList MessagesOf(app::TForm1& form) {
    const testsupport::TTempFolder folder;
    record::TRecordLines lines = record::SampleRecord();
    lines[8] = platform::Utf8ToCp1251(" П    99     6     8     7");
    const auto path = folder.Path() / "wide.Result";
    std::ofstream(path, std::ios::binary) << record::JoinRecordText(lines);
    QStringList told;
    form.SetDialogs({[&told](const QString& text) {
                         told << text;
                         return false; // not saved
                     },
                     [&told](const QString& text) { told << text; }});
    form.OpenRecordPath(path.string());
    form.meInter->setPlainText(QStringLiteral("☺"));
    form.Save();
    return told;
}

// The label of the Cancel button of a message box: Qt's own text.
QString CancelButtonText() {
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

// The About box's labels in their order on the box.
QStringList AboutTexts() {
    const app::TAboutBox box;
    QStringList texts{box.windowTitle(), box.OKButton->text()};
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

const QString kCaption = QStringLiteral("KELTA - Анкета Мильмана");

// The underlined letters of the group window's menu bar and of each of its
// menus: every item has one, none is taken twice in the same menu, and each is
// a letter of the language's own keyboard (Cyrillic in Russian), so that it
// can be typed there.
void ExpectMenuMnemonics(bool cyrillic) {
    const group::TGroupWindow window(nullptr);
    std::vector<QList<QAction*>> levels{window.menuBar()->actions()};
    for (const QAction* title : levels.front()) {
        ASSERT_NE(title->menu(), nullptr) << title->text().toStdString();
        levels.push_back(title->menu()->actions());
    }
    for (const QList<QAction*>& level : levels) {
        QList<int> letters;
        for (const QAction* action : level) {
            if (action->isSeparator()) {
                continue;
            }
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            ASSERT_FALSE(mnemonic.isEmpty()) << action->text().toStdString();
            const char32_t letter = mnemonic[0].key();
            EXPECT_FALSE(letters.contains(int(letter))) << action->text().toStdString();
            letters << int(letter);
            const bool isCyrillic = letter >= 0x0400 && letter <= 0x04FF;
            EXPECT_EQ(isCyrillic, cyrillic) << action->text().toStdString();
        }
    }
}

// Why each file of a folder was not read, as the reading says it (read from
// real files, so that the wordings the group window knows are the reading's),
// then in the group window's words.
struct TNotRead {
    std::string Reason;
    QString Shown;
};
std::vector<TNotRead> NotReadReasons() {
    const testsupport::TTempFolder folder;
    const std::filesystem::path lines = folder.Path() / "lines.Result";
    const std::filesystem::path utf8 = folder.Path() / "utf8.Result";
    std::ofstream(lines) << "1\n2\n3\n";
    std::ofstream(utf8) << "Код: 1  Имя: Анна\n";
    std::vector<TNotRead> reasons;
    for (const auto& path : {lines, utf8}) {
        const study::TReadRecord read = study::ReadRecord(path.string());
        EXPECT_TRUE(read.Failure.has_value()) << path;
        const std::string reason = read.Failure ? read.Failure->Message : std::string();
        reasons.push_back({reason, group::ReadableReason(reason)});
    }
    // A record read in part: each part in turn.
    const std::string parts = "identification line \"x\" is not \"Код: …  Имя: …  Дата ПФО: …\"; "
                              "test date \"31.02.2024\" is not in the form DD.MM.YYYY hh:mm:ss";
    const std::string field = "line 9, columns 6–8: '1%2' is not a valid integer value";
    for (const std::string& reason : {parts, field, std::string("a reason of its own")}) {
        reasons.push_back({reason, group::ReadableReason(reason)});
    }
    return reasons;
}

TEST(Russian, TheProgramsAdditionsAreRussianItsOwnTextsStay) {
    ASSERT_EQ(app::ChosenLanguage(QLocale::system().uiLanguages(), app::ShippedLanguages()), "ru")
        << "run with LANG or LANGUAGE naming Russian";
    app::TForm1 form;
    ExpectTexts(TextsOf(form),
                {kCaption, "Open", "Save", QStringLiteral("Печать…"), QStringLiteral("PDF…"),
                 QStringLiteral("Пример"), QStringLiteral("О программе"),
                 QStringLiteral("Откройте файл результатов (Ctrl+O) или пример")});

    const QStringList told = MessagesOf(form);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("Баллы вне диапазона графиков 0–13 нельзя показать как "
                                      "есть: П Ож-Ид = 99 (строка 9)."));
    EXPECT_TRUE(told[1].startsWith(QStringLiteral("В строке 1 текста есть символы")))
        << told[1].toStdString();

    form.ShowSavedIn(QStringLiteral("/tmp/Results/"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Сохранено в /tmp/Results   Открыть папку"));

    EXPECT_TRUE(app::HelpText().startsWith(QStringLiteral("Использование: milman")));
    EXPECT_EQ(app::VersionText(), "milman (Milman) " MILMAN_VERSION "\n");
}

TEST(Russian, TheGroupWindowSaysWhyAFileWasNotReadInRussian) {
    const std::vector<TNotRead> reasons = NotReadReasons();
    const QString expected[] = {
        QStringLiteral("не запись результатов: строк в файле — 3, а в записи результатов их 19"),
        QStringLiteral("не запись результатов: текст файла в кодировке UTF-8, а записи "
                       "результатов — в Windows-1251"),
        QStringLiteral("строка идентификации «x» не имеет вида «Код: …  Имя: …  Дата ПФО: …»; "
                       "дата теста «31.02.2024» не в виде ДД.ММ.ГГГГ чч:мм:сс"),
        QStringLiteral("строка 9, столбцы 6–8: «1%2» — не целое число"),
        QStringLiteral("a reason of its own"),
    };
    ASSERT_EQ(reasons.size(), std::size(expected));
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        EXPECT_EQ(reasons[i].Shown, expected[i]) << reasons[i].Reason;
    }
}

TEST(Russian, TheGroupWindowsMenusHaveTheirOwnUnderlinedLetters) {
    ExpectMenuMnemonics(true);
}

TEST(Russian, TheAboutBoxIsTheSameInEveryLanguage) {
    EXPECT_EQ(AboutTexts(), (QStringList{QStringLiteral("О программе"), "OK", "Vilcor", "",
                                         QStringLiteral("Опросник В.Э. Мильмана для\nдиагностики "
                                                        "мотивационной\nструктуры личности"),
                                         " Version 6.01", "Free software for psychologists",
                                         "Contact points are: ", "WWW: www.vilcor.example",
                                         "E-Mail: info@vilcor.example"}));
}

TEST(Russian, QtsOwnButtonsFollowTheLanguage) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_ru.qm"))) {
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    }
    EXPECT_EQ(CancelButtonText(), QStringLiteral("Отмена"));
}

TEST(English, TheSourceTextsShow) {
    ASSERT_EQ(app::ChosenLanguage(QLocale::system().uiLanguages(), app::ShippedLanguages()), "")
        << "run with neither LANG nor LANGUAGE naming a translated language";
    app::TForm1 form;
    ExpectTexts(TextsOf(form), {kCaption, "Open", "Save", QStringLiteral("Print…"),
                                QStringLiteral("PDF…"), "Sample", QStringLiteral("О программе"),
                                "Open a results file (Ctrl+O) or the Sample"});
    const QStringList told = MessagesOf(form);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("Scores outside the charts' range 0–13 cannot be shown as "
                                      "they are: П Ож-Ид = 99 (line 9)."));
    EXPECT_TRUE(told[1].startsWith("Line 1 of the text holds characters")) << told[1].toStdString();
    EXPECT_EQ(CancelButtonText(), "Cancel");
    EXPECT_TRUE(app::HelpText().startsWith("Usage: milman"));
}

TEST(English, TheGroupWindowSaysWhyAFileWasNotReadInTheReadingsWords) {
    for (const TNotRead& reason : NotReadReasons()) {
        EXPECT_EQ(reason.Shown, QString::fromStdString(reason.Reason));
    }
}

TEST(English, TheGroupWindowsMenusHaveTheirOwnUnderlinedLetters) {
    ExpectMenuMnemonics(false);
}

// As the program starts: the translations installed before any window, once
// the application object is there.
class TTranslations : public ::testing::Environment {
public:
    void SetUp() override { app::InstallTranslations(*QCoreApplication::instance()); }
};
[[maybe_unused]] const ::testing::Environment* const kTranslations =
    ::testing::AddGlobalTestEnvironment(new TTranslations);

} // namespace
