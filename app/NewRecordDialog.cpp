/*
 * Builds the form that turns a paper form's scores into a new results record file, and checks
 * every score as it is typed. The constructor lays out the identity fields, a grid of score
 * fields, a message label, the options and the buttons. Each edit runs Read and FieldState to find
 * the field's TFieldState; ShowField then colours that field and ShowMessage rebuilds the summary.
 * Save runs its steps in a fixed order and stops at the first that refuses: AllScoresTyped, a
 * trial build of the record, the switch to the second entry, ResolveMismatches,
 * ConfirmOutsideCharts and WriteRecord. All questions go through the dialogs_ callbacks; notice_,
 * secondEntry_ and each TScore's Earlier, Finished and Retype carry the state between these steps.
 */
#include "app/NewRecordDialog.h"

#include "platform/AtomicFileSet.h"
#include "platform/FileSystem.h"
#include "ui/ErrorBox.h"
#include "ui/Folders.h"
#include "ui/PathText.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

// Settings key under which the Enter-twice choice is kept between runs; CreateOptionRows reads it
// with a default of false and writes it on every toggle.
const QString kEnterTwiceKey = QStringLiteral("newRecord/enterTwice");

constexpr int kScaleParts = 4; // the columns of a scale row
// Score elements are numbered part by part, as element = part * kScaleCount + scale, so the scale
// block fills the first kScaleParts * kScaleCount elements and the emotional scores follow. For
// example, if kScaleCount were 7, the emotional scores would start at element 28.
constexpr int kEmotionalFirst = kScaleParts * record::kScaleCount;

// The profile elements in the order the form shows them and Tab visits them:
// the scale rows left to right, top to bottom, then the emotional scores.
std::array<int, record::kProfileSize> TabOrder() {
    std::array<int, record::kProfileSize> order{};
    std::size_t next = 0;
    for (int scale = 0; scale < record::kScaleCount; ++scale) {
        for (int part = 0; part < kScaleParts; ++part) {
            // Visits the part-major numbering row by row. If kScaleCount were 7, the order would
            // begin 0, 7, 14, 21, 1, 8, 15, 22. at() throws if the profile is shorter than the
            // elements visited.
            order.at(next++) = part * record::kScaleCount + scale;
        }
    }
    for (int i = kEmotionalFirst; i < record::kProfileSize; ++i) {
        order.at(next++) = i;
    }
    return order;
}

// The field's name as the record's headings give it, e.g. "П Ож-Ид".
QString FieldName(int element) {
    return QString::fromStdString(record::ProfileFieldPlace(element).Name);
}

// The heading of a column in the record: "Ож-Ид" of "П Ож-Ид".
QString ColumnHeading(int part) {
    const QString name = FieldName(part * record::kScaleCount);
    // Takes the name of the part's scale-0 element and keeps what follows the first space. If
    // there is no space, indexOf gives -1 and mid(0) keeps the whole name.
    return name.mid(name.indexOf(QLatin1Char(' ')) + 1);
}

QString ScaleLabel(int scale) {
    // at() requires scale to be below the label list's size; trimmed() drops any surrounding
    // whitespace so that labels sit flush in the grid.
    const std::string_view label = record::ScaleLabelsUtf8().at(static_cast<std::size_t>(scale));
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).trimmed();
}

// Copies the date and time fields exactly as the QDateTime holds them, with no time-zone
// conversion; milliseconds are dropped.
record::TDateTime ToRecordTime(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

// Cancel is the default button, so Enter or Escape never confirms. Only a click on the added `yes`
// button returns true; closing the box any other way returns false.
bool AskBox(QWidget* parent, const QString& text, const QString& yes) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui::kApplicationTitle), text,
                    QMessageBox::NoButton, parent);
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == accept;
}

} // namespace

// The order of steps matters here. folder_ exists only after CreateOptionRows, SetTabOrder needs
// every widget in place, and SetSecondEntry(false) gives save_ its first text and fills the
// message label.
TNewRecordDialog::TNewRecordDialog(const QString& folder, QWidget* parent) : QDialog(parent) {
    setObjectName("NewRecordDialog");
    setWindowTitle(tr("New record"));
    // Each default callback shows a real dialog parented to this form; SetDialogs can replace all
    // of them afterwards.
    dialogs_.AskSaveOutsideCharts = [this](const QString& text) {
        return AskBox(this, text, tr("Save anyway"));
    };
    dialogs_.AskReplace = [this](const QString& text) { return AskBox(this, text, tr("Replace")); };
    dialogs_.ShowError = [](const std::exception_ptr& error) { ui::ShowException(error); };
    dialogs_.AskDiscard = [this](const QString& text) { return AskBox(this, text, tr("Discard")); };
    dialogs_.ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, tr("Folder for the new record"), start);
    };

    auto* scoresBox = new QGroupBox(tr("Scores"));
    scoresBox->setLayout(CreateScores());
    message_ = new QLabel;
    message_->setObjectName("Message");
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // Room for a few lines, so that the form does not jump as values are typed.
    message_->setMinimumHeight(4 * message_->fontMetrics().lineSpacing());
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(CreateIdentity());
    layout->addWidget(scoresBox);
    layout->addWidget(message_);
    layout->addLayout(CreateOptionRows());
    layout->addLayout(CreateButtons());
    folder_->setText(folder);
    SetTabOrder();
    SetSecondEntry(false);
}

QLayout* TNewRecordDialog::CreateIdentity() {
    auto* form = new QFormLayout;
    const auto addRow = [form](const QString& caption, QWidget* field, const QString& name) {
        auto* label = new QLabel(caption);
        // The buddy is what the & mnemonic in the caption moves focus to.
        label->setBuddy(field);
        field->setAccessibleName(name);
        form->addRow(label, field);
    };
    code_ = new QLineEdit;
    code_->setObjectName("Code");
    addRow(tr("&Code:"), code_, tr("Code"));
    name_ = new QLineEdit;
    name_->setObjectName("Name");
    addRow(tr("&Name:"), name_, tr("Name"));
    // The test time starts at the moment the form opens.
    tested_ = new QDateTimeEdit(QDateTime::currentDateTime());
    tested_->setObjectName("Tested");
    tested_->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    tested_->setCalendarPopup(true);
    addRow(tr("&Tested:"), tested_, tr("Test date and time"));
    return form;
}

QGridLayout* TNewRecordDialog::CreateScores() {
    const std::array<QString, kScaleParts> parts = {
        tr("general life, ideal"), tr("general life, real"), tr("work or study, ideal"),
        tr("work or study, real")};
    // Row 0 holds the column headings and column 0 the scale labels; scale s sits in row s + 1,
    // and part p in column p + 1.
    auto* grid = new QGridLayout;
    for (int part = 0; part < kScaleParts; ++part) {
        auto* heading = new QLabel(ColumnHeading(part));
        heading->setToolTip(parts.at(static_cast<std::size_t>(part)));
        grid->addWidget(heading, 0, part + 1, Qt::AlignCenter);
    }
    for (int scale = 0; scale < record::kScaleCount; ++scale) {
        auto* label = new QLabel(ScaleLabel(scale));
        grid->addWidget(label, scale + 1, 0);
        for (int part = 0; part < kScaleParts; ++part) {
            const int element = part * record::kScaleCount + scale;
            grid->addWidget(
                CreateScoreField(element,
                                 QStringLiteral("%1, %2").arg(
                                     ScaleLabel(scale), parts.at(static_cast<std::size_t>(part)))),
                scale + 1, part + 1);
        }
        // ScoreField(scale) is that scale's part-0 element, which is its first column, so the
        // label's mnemonic lands on the row's leftmost field.
        label->setBuddy(ScoreField(scale));
    }
    // The emotional scores under the scale rows, a blank row between.
    const int headingRow = record::kScaleCount + 2;
    // With kScaleCount at 7, the scale rows fill rows 1 to 7, row 8 is an 8-pixel spacer, row 9
    // holds the emotional headings and row 10 the emotional fields.
    grid->setRowMinimumHeight(headingRow - 1, 8);
    auto* label = new QLabel(tr("Emotional:"));
    grid->addWidget(label, headingRow + 1, 0);
    for (int i = 0; i < record::kEmotionalCount; ++i) {
        const int element = kEmotionalFirst + i;
        grid->addWidget(new QLabel(FieldName(element)), headingRow, i + 1, Qt::AlignCenter);
        grid->addWidget(CreateScoreField(element, tr("Emotional score %1").arg(FieldName(element))),
                        headingRow + 1, i + 1);
    }
    label->setBuddy(ScoreField(kEmotionalFirst));
    return grid;
}

QLineEdit* TNewRecordDialog::CreateScoreField(int element, const QString& accessibleName) {
    // Each field is also recorded in scores_, which the state checks, the tab chain and the reject
    // check all read through ScoreField.
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("Score%1").arg(element));
    edit->setAccessibleName(accessibleName);
    edit->setAlignment(Qt::AlignRight);
    // The width fits "-99999" plus 16 pixels of margin.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-99999")) + 16);
    scores_.at(Index(element)).Edit = edit;
    // Typing clears Finished, so a mismatch is not shown mid-edit. Any non-blank text ends Retype,
    // and notice_ is cleared because it describes only the last Save.
    connect(edit, &QLineEdit::textChanged, this, [this, element](const QString& text) {
        TScore& score = scores_.at(Index(element));
        score.Finished = false;
        if (!text.trimmed().isEmpty()) {
            score.Retype = false;
        }
        notice_.clear();
        ShowField(element);
        ShowMessage();
    });
    // A mismatch shows once the field is left, not while its value is typed.
    connect(edit, &QLineEdit::editingFinished, this, [this, element] {
        scores_.at(Index(element)).Finished = true;
        ShowField(element);
        ShowMessage();
    });
    return edit;
}

QLayout* TNewRecordDialog::CreateOptionRows() {
    enterTwice_ = new QCheckBox(tr("&Enter the scores twice"));
    enterTwice_->setObjectName("EnterTwice");
    // Toggling the box in either direction writes the choice to the settings and returns the form
    // to the first entry. SetSecondEntry(false) drops all earlier entries and sets the button to
    // Continue or Save.
    enterTwice_->setToolTip(tr("The scores are typed a second time, and every score must agree "
                               "with an earlier entry before the record is saved"));
    enterTwice_->setChecked(ui::ProgramSettings().value(kEnterTwiceKey, false).toBool());
    connect(enterTwice_, &QCheckBox::toggled, this, [this](bool on) {
        ui::ProgramSettings().setValue(kEnterTwiceKey, on);
        // Leaving the second entry keeps the values typed last.
        SetSecondEntry(false);
    });

    folder_ = new QLineEdit;
    folder_->setObjectName("Folder");
    folder_->setAccessibleName(tr("Folder of the record"));
    auto* label = new QLabel(tr("&Folder:"));
    label->setBuddy(folder_);
    chooseFolder_ = new QPushButton(tr("Choose…"));
    chooseFolder_->setAccessibleName(tr("Choose the folder"));
    connect(chooseFolder_, &QPushButton::clicked, this, [this] { ChooseFolder(); });

    auto* rows = new QVBoxLayout;
    rows->addWidget(enterTwice_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(folder_, 1);
    row->addWidget(chooseFolder_);
    rows->addLayout(row);
    return rows;
}

QLayout* TNewRecordDialog::CreateButtons() {
    // save_ is created without text; SetSecondEntry sets it to Continue or Save.
    save_ = new QPushButton;
    save_->setObjectName("Save");
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName("Cancel");
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(save_);
    row->addWidget(cancel_);
    return row;
}

void TNewRecordDialog::SetTabOrder() {
    // Tab goes through code, name and test time, then the scores in TabOrder, then the options and
    // buttons. Each adjacent pair is linked by setTabOrder.
    std::vector<QWidget*> chain = {code_, name_, tested_};
    for (const int element : TabOrder()) {
        chain.push_back(ScoreField(element));
    }
    chain.insert(chain.end(), {enterTwice_, folder_, chooseFolder_, save_, cancel_});
    for (std::size_t i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
}

void TNewRecordDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in a field goes on to the next one, as Tab does: a paper form's
    // scores are typed each followed by Enter, and Save is a button's choice.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only an unmodified Enter in a line edit or date-time edit is turned into a focus move; every
    // other key reaches QDialog's own handling.
    QWidget* focus = focusWidget();
    if (enter && event->modifiers() == Qt::NoModifier &&
        (qobject_cast<QLineEdit*>(focus) != nullptr ||
         qobject_cast<QDateTimeEdit*>(focus) != nullptr)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TNewRecordDialog::reject() {
    // Scores count as typed while in the second entry, because the first entry's values are held
    // even when every field is empty, or when any score field has non-blank text. Code and name
    // text alone never prompt the question.
    const bool typed =
        secondEntry_ || std::any_of(scores_.begin(), scores_.end(), [](const TScore& score) {
            return !score.Edit->text().trimmed().isEmpty();
        });
    if (typed && !dialogs_.AskDiscard(tr("The scores typed are not saved. Discard them?"))) {
        return;
    }
    QDialog::reject();
}

TNewRecordDialog::TReading TNewRecordDialog::Read(int element) const {
    // The text is parsed in base 10 as a long long, so a too-large number is refused as out of
    // range instead of overflowing int. The bounds from FieldMin and FieldMax are inclusive. Empty
    // text fails the parse, but FieldState checks for emptiness first.
    const QString text = ScoreField(element)->text().trimmed();
    bool number = false;
    const qlonglong value = text.toLongLong(&number, 10);
    if (!number) {
        return {std::nullopt, tr("%1: \"%2\" is not a whole number").arg(FieldName(element), text)};
    }
    const std::size_t at = Index(element);
    if (value < record::FieldMin(at) || value > record::FieldMax(at)) {
        return {std::nullopt, tr("%1: %2 does not fit its field (%3 to %4)")
                                  .arg(FieldName(element), text)
                                  .arg(record::FieldMin(at))
                                  .arg(record::FieldMax(at))};
    }
    return {static_cast<int>(value), {}};
}

// The checks run in order: empty, refused, mismatch, outside the charts, valid. A value that both
// mismatches and lies outside the charts therefore shows only as Mismatch.
TNewRecordDialog::TFieldState TNewRecordDialog::FieldState(int element) const {
    const TScore& score = scores_.at(Index(element));
    if (score.Edit->text().trimmed().isEmpty()) {
        return score.Retype ? TFieldState::Mismatch : TFieldState::Empty;
    }
    const TReading reading = Read(element);
    if (!reading.Value) {
        return TFieldState::Refused;
    }
    const int value = *reading.Value;
    // A mismatch needs the second entry, a finished field and a value found in no earlier entry.
    // For example, with Earlier {5}, a 6 that has been left is a Mismatch; with Earlier {5, 6},
    // the same 6 is accepted.
    if (secondEntry_ && score.Finished &&
        std::find(score.Earlier.begin(), score.Earlier.end(), value) == score.Earlier.end()) {
        return TFieldState::Mismatch;
    }
    if (value < record::kChartMin || value > record::kChartMax) {
        return TFieldState::OutsideCharts;
    }
    return TFieldState::Valid;
}

void TNewRecordDialog::ShowField(int element) {
    QLineEdit* edit = ScoreField(element);
    QString colour;
    QString why;
    // Empty and Valid leave colour and why empty, which clears any earlier style sheet, tooltip
    // and accessible description.
    switch (FieldState(element)) {
    case TFieldState::Refused:
        colour = QStringLiteral("#f4b4b4");
        why = Read(element).Refusal;
        break;
    case TFieldState::Mismatch:
        colour = QStringLiteral("#f8cc90");
        why = tr("Differs from the earlier entry: type it again");
        break;
    case TFieldState::OutsideCharts:
        colour = QStringLiteral("#fff0a0");
        why = tr("Outside the charts' range %1–%2").arg(record::kChartMin).arg(record::kChartMax);
        break;
    case TFieldState::Empty:
    case TFieldState::Valid:
        break;
    }
    edit->setStyleSheet(
        colour.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: %1; }").arg(colour));
    edit->setToolTip(why);
    edit->setAccessibleDescription(why);
}

QString TNewRecordDialog::MessageText() const {
    return message_->text();
}

void TNewRecordDialog::ShowMessage() {
    // The first line is the last Save's notice or, failing that, the second-entry prompt. Each
    // refusal then gets its own line in tab order, while the mismatches and the out-of-chart
    // values are each gathered into one line.
    QStringList lines;
    if (!notice_.isEmpty()) {
        lines << notice_;
    } else if (secondEntry_) {
        lines << tr("Second entry: type the scores again to check them.");
    }
    QStringList mismatched;
    QStringList outside;
    for (const int element : TabOrder()) {
        switch (FieldState(element)) {
        case TFieldState::Refused:
            lines << Read(element).Refusal;
            break;
        case TFieldState::Mismatch:
            mismatched << FieldName(element);
            break;
        case TFieldState::OutsideCharts:
            outside << QStringLiteral("%1 = %2").arg(FieldName(element),
                                                     ScoreField(element)->text().trimmed());
            break;
        case TFieldState::Empty:
        case TFieldState::Valid:
            break;
        }
    }
    if (!mismatched.isEmpty()) {
        lines
            << tr("Differs from the earlier entry: %1").arg(mismatched.join(QStringLiteral(", ")));
    }
    if (!outside.isEmpty()) {
        lines << tr("Outside the charts' range %1–%2 (saved after a question): %3")
                     .arg(record::kChartMin)
                     .arg(record::kChartMax)
                     .arg(outside.join(QStringLiteral(", ")));
    }
    message_->setText(lines.join(QLatin1Char('\n')));
}

void TNewRecordDialog::SetSecondEntry(bool second) {
    // Moving to the second entry dereferences each field's read value, so every field must hold a
    // valid number first. Save calls it only after AllScoresTyped and the trial build succeed.
    // Moving back clears Earlier but keeps the text typed last.
    for (int element = 0; element < record::kProfileSize; ++element) {
        TScore& score = scores_.at(Index(element));
        if (second) {
            score.Earlier.push_back(*Read(element).Value);
            score.Edit->clear();
        } else {
            score.Earlier.clear();
        }
        score.Retype = false;
        score.Finished = false;
        ShowField(element);
    }
    secondEntry_ = second;
    // The button reads Continue only during the first entry with Enter twice checked.
    save_->setText(!second && enterTwice_->isChecked() ? tr("Continue") : tr("Save"));
    if (second) {
        ScoreField(TabOrder()[0])->setFocus();
    }
    notice_.clear();
    ShowMessage();
}

void TNewRecordDialog::ChooseFolder() {
    // An empty result means nothing was chosen, so the current folder text stays.
    const QString chosen = dialogs_.ChooseFolder(folder_->text());
    if (!chosen.isEmpty()) {
        folder_->setText(chosen);
    }
}

void TNewRecordDialog::Save() {
    try {
        // Every field is marked finished, so mismatches show even in fields never left, both in
        // the states checked below and in the colours.
        for (TScore& score : scores_) {
            score.Finished = true;
        }
        if (!AllScoresTyped()) {
            return;
        }
        const record::TTypedRecord typed = TypedRecord();
        // What the record cannot hold is told now, not after a second entry.
        record::TypedRecordFileName(typed.Code);
        record::TypedRecordLines(typed, ToRecordTime(QDateTime::currentDateTime()));
        // With Enter twice, the first Save only checks the values and switches to the second
        // entry; the record is written on a later Save.
        if (enterTwice_->isChecked() && !secondEntry_) {
            SetSecondEntry(true);
            return;
        }
        // Mismatches are settled before the out-of-chart question, so that question is asked only
        // about values two entries agree on.
        if (!ResolveMismatches() || !ConfirmOutsideCharts()) {
            return;
        }
        WriteRecord(typed);
    } catch (...) {
        // Any exception from the checks, the trial build or the write is shown here, and the form
        // stays open.
        dialogs_.ShowError(std::current_exception());
    }
}

bool TNewRecordDialog::AllScoresTyped() {
    // A field emptied for retyping counts as missing, so a Save right after ResolveMismatches
    // stops here. For example, 2 empty fields and 1 refused give "Scores not typed yet: 2." Focus
    // goes to the first empty or refused field in tab order.
    int missing = 0;
    int refused = 0;
    QLineEdit* first = nullptr;
    for (const int element : TabOrder()) {
        const TFieldState state = FieldState(element);
        const bool empty = ScoreField(element)->text().trimmed().isEmpty();
        missing += empty ? 1 : 0;
        refused += state == TFieldState::Refused ? 1 : 0;
        if (first == nullptr && (empty || state == TFieldState::Refused)) {
            first = ScoreField(element);
        }
        ShowField(element);
    }
    notice_.clear();
    if (missing > 0) {
        notice_ = tr("Scores not typed yet: %1.").arg(missing);
    } else if (refused > 0) {
        notice_ = tr("Scores refused: %1. Correct them first.").arg(refused);
    }
    ShowMessage();
    if (first != nullptr) {
        first->setFocus();
    }
    return first == nullptr;
}

// AllScoresTyped has already stopped the save for any empty or refused field, so each Mismatch
// found here has a read value.
bool TNewRecordDialog::ResolveMismatches() {
    int mismatched = 0;
    QLineEdit* first = nullptr;
    for (const int element : TabOrder()) {
        if (FieldState(element) != TFieldState::Mismatch) {
            continue;
        }
        // The value typed now joins the earlier ones; a third entry that
        // agrees with either of them settles the field.
        TScore& score = scores_.at(Index(element));
        // Clearing the field fires textChanged, which resets Finished and notice_. Retype is set
        // after the clear, and notice_ after the loop, so both survive. For example, 5 then 6
        // gives Earlier {5, 6}; a third entry of 6 settles the field, while 7 makes the list {5,
        // 6, 7}.
        score.Earlier.push_back(*Read(element).Value);
        score.Edit->clear();
        score.Retype = true;
        ShowField(element);
        ++mismatched;
        first = first == nullptr ? score.Edit : first;
    }
    if (first == nullptr) {
        return true;
    }
    notice_ = tr("Scores that differ from the earlier entry: %1. Type them again: a value "
                 "stands once two entries agree.")
                  .arg(mismatched);
    ShowMessage();
    first->setFocus();
    return false;
}

bool TNewRecordDialog::ConfirmOutsideCharts() {
    // All out-of-chart values are gathered as "name = value" and put to the user in a single
    // question.
    QStringList outside;
    for (const int element : TabOrder()) {
        if (FieldState(element) == TFieldState::OutsideCharts) {
            outside << QStringLiteral("%1 = %2").arg(FieldName(element)).arg(*Read(element).Value);
        }
    }
    if (outside.isEmpty()) {
        return true;
    }
    return dialogs_.AskSaveOutsideCharts(
        tr("Scores outside the charts' range %1–%2: %3. The charts cannot show them as they are. "
           "Save the record anyway?")
            .arg(record::kChartMin)
            .arg(record::kChartMax)
            .arg(outside.join(QStringLiteral(", "))));
}

record::TTypedRecord TNewRecordDialog::TypedRecord() const {
    // Code and name are trimmed; Profile is filled in element order, which needs every field to
    // read a value.
    record::TTypedRecord typed;
    typed.Code = code_->text().trimmed().toStdString();
    typed.Name = name_->text().trimmed().toStdString();
    typed.Tested = ToRecordTime(tested_->dateTime());
    for (int element = 0; element < record::kProfileSize; ++element) {
        typed.Profile.at(Index(element)) = *Read(element).Value;
    }
    return typed;
}

void TNewRecordDialog::WriteRecord(const record::TTypedRecord& typed) {
    const QString folder = folder_->text().trimmed();
    // An empty folder stops the write with a notice and leaves the form open.
    if (folder.isEmpty()) {
        notice_ = tr("Choose the folder the record goes into.");
        ShowMessage();
        folder_->setFocus();
        return;
    }
    const QString fileName = QString::fromStdString(record::TypedRecordFileName(typed.Code));
    const QString pathText = QDir(folder).filePath(fileName);
    // The file name comes from the record's code; PathBytes turns the joined path into the bytes
    // handed to the platform calls.
    const std::string path = ui::PathBytes(pathText);
    if (platform::SomethingAt(path) &&
        !dialogs_.AskReplace(tr("%1 already exists. Replace it with the new record?")
                                 .arg(QDir::toNativeSeparators(pathText)))) {
        // Declining the replacement leaves the form open with its scores.
        return;
    }
    const std::string text = record::JoinRecordText(
        record::TypedRecordLines(typed, ToRecordTime(QDateTime::currentDateTime())));
    platform::WriteFileAtomically(
        path, [&text](platform::TStream& stream) { stream.WriteBuffer(text.data(), text.size()); });
    // savedPath_ is set and the form accepted only after the write returns; if it throws, Save's
    // catch shows the error and the form stays open.
    savedPath_ = path;
    accept();
}

} // namespace app
