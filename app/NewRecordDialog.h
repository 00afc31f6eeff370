// New record…: the form in which a respondent's scores from a paper form are
// typed in and saved as a results record. The 32 scores stand as the record
// lays them out (seven scale rows of four columns, then the four emotional
// scores); a value that no field can hold is refused at once, a value outside
// the charts' range is marked and saved only after one question. With "Enter
// the scores twice" the scores are typed a second time and every field must
// agree with an earlier entry before the record is written.
#pragma once

#include "record/Record.h"
#include "record/TypedRecord.h"

#include <QDialog>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QDateTimeEdit;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace app {

class TNewRecordDialog : public QDialog {
    Q_OBJECT

public:
    // `folder`: where the record is written unless the user picks another.
    explicit TNewRecordDialog(const QString& folder, QWidget* parent = nullptr);

    // The questions and notices the form shows. Tests put their own in place
    // of the message boxes and the folder dialog.
    struct TDialogs {
        // True to save scores outside the charts' range.
        std::function<bool(const QString& text)> AskSaveOutsideCharts;
        // True to replace the file that already holds a record of this code.
        std::function<bool(const QString& text)> AskReplace;
        std::function<void(const std::exception_ptr& error)> ShowError;
        // The folder chosen, starting at `start`; empty when none is.
        std::function<QString(const QString& start)> ChooseFolder;
        // True to close the form and lose the scores typed in it.
        std::function<bool(const QString& text)> AskDiscard;
    };
    void SetDialogs(TDialogs dialogs) { dialogs_ = std::move(dialogs); }

    // What a score's field shows.
    enum class TFieldState {
        Empty,         // nothing typed
        Valid,         // a value the record holds and the charts show
        OutsideCharts, // held by the record, outside the charts' range: a warning
        Refused,       // not a whole number, or too wide for its field
        Mismatch       // differs from every earlier entry of the field (Enter twice)
    };
    TFieldState FieldState(int element) const;
    // The field of profile element `element` (0 to 31, the profile's order).
    QLineEdit* ScoreField(int element) const { return scores_.at(Index(element)).Edit; }
    QLineEdit* CodeField() const { return code_; }
    QLineEdit* NameField() const { return name_; }
    QDateTimeEdit* TestedField() const { return tested_; }
    QLineEdit* FolderField() const { return folder_; }
    QCheckBox* EnterTwiceBox() const { return enterTwice_; }
    QPushButton* SaveButton() const { return save_; }
    // The line under the scores that says what is refused or marked.
    QString MessageText() const;
    // True while the scores are being typed the second time.
    bool SecondEntry() const { return secondEntry_; }
    // The file written, as the system's bytes, once the form is accepted.
    const std::string& SavedPath() const { return savedPath_; }

    // The Save button (Continue in the first entry of Enter twice).
    void Save();

    // Cancel, Escape or the window's close: scores typed and not saved are
    // lost only when the user agrees.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TScore {
        QLineEdit* Edit = nullptr;
        std::vector<int> Earlier; // the values of earlier entries (Enter twice)
        bool Finished = false;    // typing in the field is over: a mismatch shows
        bool Retype = false;      // emptied to be typed again after a mismatch
    };
    // What a field's text is: its value, or why it is refused.
    struct TReading {
        std::optional<int> Value;
        QString Refusal;
    };

    static std::size_t Index(int element) { return static_cast<std::size_t>(element); }
    QLayout* CreateIdentity();
    QGridLayout* CreateScores();
    QLayout* CreateOptionRows();
    QLayout* CreateButtons();
    void SetTabOrder();
    QLineEdit* CreateScoreField(int element, const QString& accessibleName);
    TReading Read(int element) const;
    void ShowField(int element);
    void ShowMessage();
    void SetSecondEntry(bool second);
    void ChooseFolder();

    // The steps of Save; each returns false when it stops the save.
    bool AllScoresTyped();
    bool ResolveMismatches();
    bool ConfirmOutsideCharts();
    record::TTypedRecord TypedRecord() const;
    void WriteRecord(const record::TTypedRecord& typed);

    TDialogs dialogs_;
    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDateTimeEdit* tested_ = nullptr;
    std::array<TScore, record::kProfileSize> scores_{};
    QCheckBox* enterTwice_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString notice_; // what the last Save said, until a field changes
    bool secondEntry_ = false;
    std::string savedPath_;
};

} // namespace app
