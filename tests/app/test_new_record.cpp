// New record…: the form that types a respondent's scores in, on the offscreen
// platform, with its questions answered by the tests.
#include "app/MainForm.h"
#include "app/NewRecordDialog.h"

#include "platform/TextEncoding.h"
#include "record/Identification.h"
#include "record/Record.h"
#include "record/TypedRecord.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using app::TNewRecordDialog;
using TState = TNewRecordDialog::TFieldState;

// Scores that differ field by field, so that a score written into another
// field shows, and that reach both ends of the fields.
record::TMotivationalProfile DistinctScores() {
    // Value-initialised, so every element starts at zero before the loop and the overrides below
    // write into it.
    record::TMotivationalProfile scores{};
    // Elements 0 to 27 step by 31 from -99: element 0 gets -99, element 10 gets 211, element 27
    // would get 738. No two share a value, so a score landing in the wrong field changes the
    // read-back profile.
    for (std::size_t i = 0; i < 28; ++i) {
        scores.at(i) = static_cast<std::int32_t>(i * 31) - 99; // -99 ... 738
    }
    // Element 27 is overwritten with 999, the top of a scale field's range (-99 to 999), so the
    // loop's 738 never survives.
    scores[27] = 999;
    // Elements 28 on are the emotional fields (-999 to 9999). This one takes their lower end and
    // element 31 takes the upper end.
    scores[28] = -999;
    scores[29] = 0;
    scores[30] = 4321;
    scores[31] = 9999;
    return scores;
}

// The sample's scores: all within the charts' range.
record::TMotivationalProfile ChartScores() {
    // Element 0 of this profile reads back as "6", element 9 as 6 and element 31 as 8. Later tests
    // rely on these values.
    return testsupport::kSampleProfile;
}

// Fills the fields by setText, not by key clicks. The tests read FieldState and MessageText right
// after, so the form's checks must follow each text change at once.
void Type(TNewRecordDialog& form, const record::TMotivationalProfile& scores) {
    for (int element = 0; element < record::kProfileSize; ++element) {
        form.ScoreField(element)->setText(
            QString::number(scores.at(static_cast<std::size_t>(element))));
    }
}

// The form's questions, answered as the test says, and what they asked.
struct TAnswers {
    // By default the out-of-charts question is agreed to, and the replace and discard questions
    // are refused. A test flips these fields between clicks to answer differently.
    bool SaveOutside = true;
    bool Replace = false;
    bool Discard = false;
    // Each question's text is kept, so a test can count how often it was asked and check what it
    // named.
    QStringList OutsideAsked;
    QStringList ReplaceAsked;
    QStringList DiscardAsked;
    // Holds the what() text of every error the form reports, joined into assertion messages when a
    // save unexpectedly fails.
    QStringList Errors;

    // Every lambda captures this. The form that receives them must not outlive the TAnswers; the
    // fixture member does outlive each test's form.
    TNewRecordDialog::TDialogs Dialogs() {
        TNewRecordDialog::TDialogs dialogs;
        dialogs.AskSaveOutsideCharts = [this](const QString& text) {
            OutsideAsked << text;
            return SaveOutside;
        };
        dialogs.AskReplace = [this](const QString& text) {
            ReplaceAsked << text;
            return Replace;
        };
        // The error arrives as an exception_ptr and is rethrown to reach its message. Only
        // exceptions derived from std::exception are caught here.
        dialogs.ShowError = [this](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Errors << QString::fromStdString(e.what());
            }
        };
        dialogs.ChooseFolder = [](const QString&) { return QString(); };
        dialogs.AskDiscard = [this](const QString& text) {
            DiscardAsked << text;
            return Discard;
        };
        return dialogs;
    }
};

// Gives each test its own empty record folder, its own settings folder and fresh answers, so no
// state carries over between tests.
class NewRecordTest : public ::testing::Test {
protected:
    // Settings of this test alone, empty at first: tests that run at the same
    // time must not see each other's Enter twice.
    void SetUp() override {
        // Test mode points QStandardPaths at test locations instead of the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        // Redirects native user-scope QSettings into settings_. The Enter twice choice is stored
        // there, and the last Enter twice test reads it back from a second form.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings_.Path().string()));
    }
    // A form on the test's folder with the code "A-17" and a fixed test date.
    std::unique_ptr<TNewRecordDialog> NewForm() {
        // Built on the test's folder, so a save of code "A-17" lands at File().
        auto form = std::make_unique<TNewRecordDialog>(Folder());
        // The fake dialogs go in first, so no real message box can block a test.
        form->SetDialogs(answers_.Dialogs());
        form->CodeField()->setText(QStringLiteral("A-17"));
        form->NameField()->setText(QStringLiteral("Иванова А. А."));
        // A leap-day date with distinct time parts. The first test expects it saved as "2024-02-29
        // 09:05:07".
        form->TestedField()->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(9, 5, 7)));
        // Shown, since tests check isVisible, focus and key handling, which need a visible widget.
        form->show();
        return form;
    }
    QString Folder() const { return QString::fromStdString(temp_.Path().string()); }
    // The default name is the code typed by NewForm plus ".Result", the name the form saves under.
    fs::path File(const std::string& name = "A-17.Result") const { return temp_.Path() / name; }
    record::TMotivationalProfile SavedScores() const {
        // Parses the saved file back, so the comparison covers both writing and reading.
        return record::LoadRecordFile(File().string()).Profile;
    }

    testsupport::TTempFolder temp_;
    testsupport::TTempFolder settings_; // the settings, apart from the records
    TAnswers answers_;
};

TEST_F(NewRecordTest, ASavedRecordOpensInTheMainWindowAndReadsBackAsTyped) {
    app::TForm1 window;
    window.show();
    QStringList told;
    // The window gets its own two callbacks: the first answers every question with true, the
    // second collects what it is told.
    window.SetDialogs(
        {[](const QString&) { return true; }, [&told](const QString& text) { told << text; }});
    EXPECT_EQ(window.mmNewRecord->shortcut(), QKeySequence(QKeySequence::New));
    // The form offers the folder of the last record opened.
    fs::create_directory(temp_.Path() / "group");
    const fs::path opened = temp_.Path() / "group" / "11111.Result";
    // A sample record written into a subfolder. Opening it makes that subfolder the one the
    // new-record form offers.
    std::ofstream(opened, std::ios::binary) << record::JoinRecordText(record::SampleRecord());
    window.OpenRecordFile(QString::fromStdString(opened.string()));

    QString offered;
    // trigger() runs the form modally and does not return until it closes. This zero-delay timer
    // fires inside the form's event loop to fill it in and press Save. An ASSERT failing here
    // returns only from the lambda.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TNewRecordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->SetDialogs(answers_.Dialogs());
        offered = form->FolderField()->text();
        form->CodeField()->setText(QStringLiteral("A-17"));
        form->NameField()->setText(QStringLiteral("Иванова А. А."));
        form->TestedField()->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(9, 5, 7)));
        Type(*form, DistinctScores());
        form->SaveButton()->click();
        // A save that failed leaves the form open. Rejecting it ends the modal loop, so trigger()
        // returns and the checks below report the failure.
        if (form->isVisible()) {
            form->reject(); // the save failed
        }
    });
    window.mmNewRecord->trigger();

    EXPECT_EQ(offered, QString::fromStdString((temp_.Path() / "group").string()));
    const fs::path saved = temp_.Path() / "group" / "A-17.Result";
    ASSERT_TRUE(fs::exists(saved)) << answers_.Errors.join('\n').toStdString();
    // DistinctScores reaches the fields' ends, outside the charts, so the form must ask exactly
    // once.
    EXPECT_EQ(answers_.OutsideAsked.size(), 1);
    // Once the form has asked about out-of-charts scores, the window must not warn about them
    // again when it opens the record.
    EXPECT_TRUE(told.isEmpty()) << "the scores outside the charts were confirmed already";
    EXPECT_EQ(window.OutputBaseName(), "A-17");
    EXPECT_EQ(window.Profile(), DistinctScores());

    const record::TLoadedRecord back = record::LoadRecordFile(saved.string());
    EXPECT_EQ(back.Profile, DistinctScores());
    const record::TIdentification who =
        record::ParseIdentification(platform::Cp1251ToUtf8(back.Lines.at(1)));
    EXPECT_EQ(who.Code, "A-17");
    EXPECT_EQ(who.Name, "Иванова А. А.");
    EXPECT_EQ(who.Tested, "2024-02-29 09:05:07");
    EXPECT_EQ(window.InterLines().at(1),
              QString::fromStdString(platform::Cp1251ToUtf8(back.Lines.at(1))));
}

TEST_F(NewRecordTest, TabAndEnterGoThroughTheFieldsInTheRecordsOrder) {
    const auto form = NewForm();
    form->activateWindow();
    // Waits until the form is active, so the key clicks below reach the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    std::vector<QWidget*> expected = {form->CodeField(), form->NameField(), form->TestedField()};
    // The expected order takes each scale's four parts before the next scale. For scale s the
    // fields are s, s + kScaleCount, s + 2·kScaleCount and s + 3·kScaleCount.
    for (int scale = 0; scale < record::kScaleCount; ++scale) {
        for (int part = 0; part < 4; ++part) {
            expected.push_back(form->ScoreField(part * record::kScaleCount + scale));
        }
    }
    // Fields from 28 to the profile's end follow in plain index order.
    for (int element = 28; element < record::kProfileSize; ++element) {
        expected.push_back(form->ScoreField(element));
    }
    for (const auto key : {Qt::Key_Tab, Qt::Key_Return}) {
        form->CodeField()->setFocus();
        for (std::size_t i = 1; i < expected.size(); ++i) {
            // Tab goes through the date's six parts (day to second) before it
            // leaves the date; Enter leaves at once.
            const int presses =
                key == Qt::Key_Tab && expected[i - 1] == form->TestedField() ? 6 : 1;
            for (int press = 0; press < presses; ++press) {
                // Each click goes to whichever widget holds focus now, so the form's own focus
                // moves are what is tested.
                QTest::keyClick(QApplication::focusWidget(), key);
            }
            // ASSERT stops at the first wrong step; later steps would start from the wrong field
            // anyway.
            ASSERT_EQ(QApplication::focusWidget(), expected[i])
                << "step " << i << " by " << (key == Qt::Key_Tab ? "Tab" : "Enter");
        }
    }
    // After the scores, the options and then the buttons.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // One more Tab after the last score must reach the Enter twice option.
    EXPECT_EQ(QApplication::focusWidget(), form->EnterTwiceBox());

    // Every field has an accessible name, every caption with a mnemonic a buddy.
    QStringList names;
    for (const QWidget* field : expected) {
        EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();
        names << field->accessibleName();
    }
    // After duplicates are removed, the count must be unchanged, so no two fields share an
    // accessible name.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), static_cast<qsizetype>(expected.size()));
    EXPECT_EQ(form->ScoreField(8)->accessibleName(), QStringLiteral("К, general life, real"));
    QStringList rows;
    // A caption with an & mnemonic needs a buddy, or its shortcut would lead nowhere. The buddies'
    // object names are collected to check the row captions below.
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        if (label->text().contains('&')) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
        if (label->buddy() != nullptr) {
            rows << label->buddy()->objectName();
        }
    }
    // Each row of scores has its caption: the scale's label, "Emotional:".
    for (const int first : {0, 1, 2, 3, 4, 5, 6, 28}) {
        // Rows start at elements 0 to 6 and at 28. Each such first field must be some caption's
        // buddy.
        EXPECT_TRUE(rows.contains(form->ScoreField(first)->objectName())) << first;
    }
}

TEST_F(NewRecordTest, AValueNoFieldHoldsIsRefusedAtOnceAndBlocksSaving) {
    const auto form = NewForm();
    Type(*form, ChartScores());
    // element, text, state: scale fields hold -99..999, emotional ones -999..9999.
    const std::vector<std::tuple<int, QString, TState>> cases = {
        {0, "abc", TState::Refused},
        {0, "12.5", TState::Refused},
        {0, "1000", TState::Refused},
        {0, "-100", TState::Refused},
        {0, "99999999999", TState::Refused},
        {0, "999", TState::OutsideCharts},
        {0, " -99 ", TState::OutsideCharts},
        {0, "13", TState::Valid},
        {30, "10000", TState::Refused},
        {30, "-1000", TState::Refused},
        {30, "9999", TState::OutsideCharts},
        {30, "-999", TState::OutsideCharts},
        {30, "0", TState::Valid},
    };
    // Each case changes only one field, with the rest still holding ChartScores. A message that
    // appears can therefore only come from that field.
    for (const auto& [element, text, state] : cases) {
        form->ScoreField(element)->setText(text);
        EXPECT_EQ(form->FieldState(element), state) << text.toStdString();
        // A field counts as marked when the form has given it a style sheet. Valid fields must
        // have none.
        const bool marked = !form->ScoreField(element)->styleSheet().isEmpty();
        EXPECT_EQ(marked, state != TState::Valid) << text.toStdString();
        // The message quotes the trimmed text, so " -99 " is looked for as "-99".
        EXPECT_EQ(form->MessageText().contains(text.trimmed()), state != TState::Valid)
            << form->MessageText().toStdString();
    }
    form->ScoreField(7)->setText(QStringLiteral("1000"));
    EXPECT_TRUE(form->MessageText().contains(QStringLiteral("П Ож-Ре: 1000 does not fit its field "
                                                            "(-99 to 999)")))
        << form->MessageText().toStdString();
    EXPECT_EQ(form->ScoreField(7)->toolTip(),
              QStringLiteral("П Ож-Ре: 1000 does not fit its field (-99 to 999)"));

    // Save with a refused value in element 7 must write nothing, keep the form open and move focus
    // to that field.
    form->SaveButton()->click();
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->ScoreField(7));
    // A refused field stops saving before the out-of-charts question is ever put.
    EXPECT_TRUE(answers_.OutsideAsked.isEmpty());
    // An empty field blocks saving too.
    form->ScoreField(7)->clear();
    form->SaveButton()->click();
    EXPECT_FALSE(fs::exists(File()));
    // An empty field is counted, not named: one cleared field gives "1".
    EXPECT_TRUE(form->MessageText().contains(QStringLiteral("Scores not typed yet: 1.")));
}

TEST_F(NewRecordTest, ScoresOutsideTheChartsAreSavedAfterOneQuestion) {
    const auto form = NewForm();
    record::TMotivationalProfile scores = ChartScores();
    // 14 and -1 fit their fields but lie outside the charts' range, so both become OutsideCharts
    // rather than Refused.
    scores[3] = 14;
    scores[29] = -1;
    Type(*form, scores);
    EXPECT_EQ(form->FieldState(3), TState::OutsideCharts);
    EXPECT_EQ(form->FieldState(29), TState::OutsideCharts);
    EXPECT_EQ(form->FieldState(4), TState::Valid);

    // Refused first: nothing may be written and the typed values must stay for a second try.
    answers_.SaveOutside = false;
    form->SaveButton()->click();
    ASSERT_EQ(answers_.OutsideAsked.size(), 1) << "one question for all such scores";
    EXPECT_TRUE(answers_.OutsideAsked[0].contains(QStringLiteral("О Ож-Ид = 14")));
    EXPECT_TRUE(answers_.OutsideAsked[0].contains(QStringLiteral("Эс = -1")));
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ScoreField(3)->text(), "14") << "the typed values stay";

    answers_.SaveOutside = true;
    // Agreed the second time. The question is put again, so the count rises to 2, and the form
    // closes Accepted.
    form->SaveButton()->click();
    EXPECT_EQ(answers_.OutsideAsked.size(), 2);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(SavedScores(), scores);
    EXPECT_EQ(form->SavedPath(), File().string());
}

TEST_F(NewRecordTest, EnterTwiceBlocksSavingUntilEveryMismatchIsResolved) {
    const auto form = NewForm();
    // Unchecked at first, since this test's settings start empty.
    EXPECT_FALSE(form->EnterTwiceBox()->isChecked());
    form->EnterTwiceBox()->setChecked(true);
    EXPECT_EQ(form->SaveButton()->text(), "Continue");
    const record::TMotivationalProfile first = ChartScores();
    Type(*form, first);
    // With Enter twice on, the first press only stores the entry and clears every field for the
    // second one.
    form->SaveButton()->click();
    ASSERT_TRUE(form->SecondEntry());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(form->SaveButton()->text(), "Save");
    for (int element = 0; element < record::kProfileSize; ++element) {
        EXPECT_TRUE(form->ScoreField(element)->text().isEmpty()) << element;
    }

    // Two slips in the second entry: each shown on its own field.
    record::TMotivationalProfile second = first;
    second[9] = 1;  // С Ож-Ре: 6 first
    second[31] = 2; // Фс: 8 first
    Type(*form, second);
    // The second entry is compared field by field; only elements 9 and 31 disagree with the first.
    form->SaveButton()->click();
    EXPECT_FALSE(fs::exists(File()));
    for (int element = 0; element < record::kProfileSize; ++element) {
        EXPECT_EQ(form->FieldState(element),
                  element == 9 || element == 31 ? TState::Mismatch : TState::Valid)
            << element;
    }
    // A mismatched field is emptied so it is typed again. Its caption names go into the message.
    EXPECT_TRUE(form->ScoreField(9)->text().isEmpty()) << "a mismatch is typed again";
    EXPECT_TRUE(form->MessageText().contains(QStringLiteral("С Ож-Ре, Фс")))
        << form->MessageText().toStdString();

    // A third value that agrees with neither is a mismatch still; one that
    // agrees with an earlier entry settles the field: 6 as first typed, and 2
    // as typed the second time.
    form->ScoreField(9)->setText("7");
    // 2 matches the second entry, which settles element 31 with that value.
    form->ScoreField(31)->setText("2");
    form->SaveButton()->click();
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(form->FieldState(9), TState::Mismatch);
    EXPECT_EQ(form->FieldState(31), TState::Valid);
    // 6 matches the first entry. With no mismatch left the save goes through.
    form->ScoreField(9)->setText("6");
    form->SaveButton()->click();
    ASSERT_TRUE(fs::exists(File())) << answers_.Errors.join('\n').toStdString();
    record::TMotivationalProfile settled = first;
    settled[31] = 2;
    EXPECT_EQ(SavedScores(), settled);

    // The choice is kept for the next form.
    EXPECT_TRUE(NewForm()->EnterTwiceBox()->isChecked());
}

TEST_F(NewRecordTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    std::ofstream(File(), std::ios::binary) << "the earlier record";
    const auto form = NewForm();
    Type(*form, ChartScores());
    form->SaveButton()->click();
    ASSERT_EQ(answers_.ReplaceAsked.size(), 1);
    EXPECT_TRUE(answers_.ReplaceAsked[0].contains(QStringLiteral("A-17.Result")));
    // Refusing the replace question leaves the earlier bytes untouched and the form open.
    EXPECT_EQ(testsupport::ReadAll(File()), "the earlier record");
    EXPECT_TRUE(form->isVisible());

    answers_.Replace = true;
    form->SaveButton()->click();
    // After agreement the file is overwritten with the typed scores.
    EXPECT_EQ(SavedScores(), ChartScores());
}

// Escape (Cancel, the window's close) loses typed scores only when the user
// agrees; an empty form closes without a question.
TEST_F(NewRecordTest, ClosingAsksBeforeTheScoresTypedAreLost) {
    const auto empty = NewForm();
    // A form with no score typed closes on Escape without asking.
    QTest::keyClick(empty.get(), Qt::Key_Escape);
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(answers_.DiscardAsked.isEmpty());

    const auto form = NewForm();
    form->ScoreField(5)->setText(QStringLiteral("7"));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    // One typed score is enough to ask. The refusal keeps the form open and the value in place.
    EXPECT_EQ(answers_.DiscardAsked.size(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ScoreField(5)->text(), "7");
    answers_.Discard = true;
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(answers_.DiscardAsked.size(), 2);
    EXPECT_FALSE(form->isVisible());
    // Discarding writes nothing into the test folder.
    EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

TEST_F(NewRecordTest, WhatARecordCannotHoldIsToldAndTheFormKeepsItsValues) {
    // code, name, Enter twice: what the record cannot hold is told before the
    // scores are typed a second time.
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"", "Иванова", false},
        {"a/b", "Иванова", true},
        {QStringLiteral("ĉ1"), "Иванова", false},
        {"A-17", QStringLiteral("Ĉu"), true},
    };
    // Each case gets a fresh form and a cleared error list, so the count of one belongs to this
    // case alone.
    for (const auto& [code, name, twice] : cases) {
        answers_.Errors.clear();
        const auto form = NewForm();
        form->EnterTwiceBox()->setChecked(twice);
        form->CodeField()->setText(code);
        form->NameField()->setText(name);
        Type(*form, ChartScores());
        form->SaveButton()->click();
        EXPECT_EQ(answers_.Errors.size(), 1) << code.toStdString() << " " << name.toStdString();
        // Even with Enter twice on, an unholdable code or name is reported before the form moves
        // on to the second entry.
        EXPECT_FALSE(form->SecondEntry());
        EXPECT_TRUE(form->isVisible());
        // The typed scores survive the error: element 0 still holds the sample's 6.
        EXPECT_EQ(form->ScoreField(0)->text(), "6");
        EXPECT_TRUE(fs::is_empty(temp_.Path()));
    }
    // A folder that cannot be written into: the system's reason, nothing written.
    const auto form = NewForm();
    form->EnterTwiceBox()->setChecked(false);
    // A subfolder that does not exist, so the write itself fails rather than the form's field
    // checks.
    form->FolderField()->setText(Folder() + "/missing");
    Type(*form, ChartScores());
    // Cleared after the loop, so only this save's error is counted.
    answers_.Errors.clear();
    form->SaveButton()->click();
    ASSERT_EQ(answers_.Errors.size(), 1);
    // The reported error must name the folder, showing the system's reason reached the user.
    EXPECT_TRUE(answers_.Errors[0].contains("missing")) << answers_.Errors[0].toStdString();
    EXPECT_TRUE(form->isVisible());
}

} // namespace
