// The history window: one respondent's sessions among the group window's rows
// shown, as small charts of every scale and emotional score over the test
// dates and a table of each score's change from the first session to the
// last, with the reliable change index where the user gave a score's SD and
// reliability; and the dialog that keeps those in the program's settings.
#pragma once

#include "analysis/Groups.h"
#include "analysis/History.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QGridLayout;
class QStackedWidget;
class QTableWidget;

namespace chart {
class TChart;
} // namespace chart

namespace group {

// The SD and r_xx of each score as the user last saved them in Reliability…;
// unset where none was given or the value kept is one that cannot judge a change.
analysis::TReliabilities LoadReliabilities();
void SaveReliabilities(const analysis::TReliabilities& reliabilities);

// One row per score: its name, SD and r_xx, either empty when the score has
// none. Save refuses, naming the score, a row with one of the two only, a
// value that is no number, or values that cannot judge a change.
class TReliabilityDialog : public QDialog {
    Q_OBJECT

public:
    TReliabilityDialog(const analysis::TReliabilities& current, QWidget* parent = nullptr);

    QTableWidget& Table() { return *table_; }
    // The table's values. Throws naming the first score whose row is wrong,
    // with the cursor put on the value at fault.
    analysis::TReliabilities Read();
    // The values saved, once the dialog is accepted.
    const analysis::TReliabilities& Reliabilities() const { return reliabilities_; }

    void accept() override;

private:
    QTableWidget* table_ = nullptr;
    analysis::TReliabilities reliabilities_;
};

class THistoryWindow : public QMainWindow {
    Q_OBJECT

public:
    // The history of `code` (as analysis::MatchingCode reads it); `folder` is
    // the group's (the system's bytes), where PDF… starts.
    THistoryWindow(std::string code, std::string folder, QWidget* parent = nullptr);

    const std::string& Code() const { return code_; }

    // The records of the rows shown whose code is this window's, and their
    // files as the group table shows them; re-plots when they changed.
    void SetRecords(std::vector<analysis::TRespondent> records, std::vector<QString> files);
    // The header names the code alone while on.
    void SetCodesOnly(bool codesOnly);
    void SetReliabilities(const analysis::TReliabilities& reliabilities);

    // Whether two or more sessions are shown; else a line says there are fewer.
    bool ShowsHistory() const { return history_.has_value(); }
    // The sessions shown, in order: indexes into Records().
    const std::vector<analysis::TRespondent>& Records() const { return records_; }
    const std::optional<analysis::THistory>& History() const { return history_; }
    const std::vector<chart::TChart*>& Charts() const { return charts_; }
    QTableWidget& ChangeTable() { return *changes_; }
    QString HeaderText() const;
    QString NotesText() const;
    QString ReliabilityText() const;

    // The page of the sessions shown as a PDF file. Throws, writing nothing,
    // when fewer than two are shown.
    void WritePdf(const std::string& path);
    // Reliability…: the dialog, and the values saved applied to every
    // history window open.
    void AskReliability();

private:
    void CreateCommands();
    QWidget* CreateHistoryPage();
    void Replot();
    void ShowHeader();
    void ShowNotes(const analysis::THistories& histories);
    void ShowCharts();
    void ShowChanges();
    void SetFocusOrder();
    void RefuseNoHistory() const;
    void AskPdf();

    std::string code_;
    std::string folder_;
    std::vector<analysis::TRespondent> records_;
    std::vector<QString> files_;
    std::optional<analysis::THistory> history_;
    analysis::TReliabilities reliabilities_;
    bool codesOnly_ = false;

    QLabel* header_ = nullptr;
    QLabel* notes_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* fewer_ = nullptr;
    QWidget* chartArea_ = nullptr;
    QGridLayout* chartGrid_ = nullptr;
    std::vector<chart::TChart*> charts_;
    QTableWidget* changes_ = nullptr;
    QLabel* source_ = nullptr;
    QPushButton* reliability_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace group
