// The group window: every record of a folder as one table, the mean profile
// of the rows shown on the three charts with the current row's profile over
// it, their descriptive figures, two groups or two sessions compared, the
// rows exported as tables or a page, and one respondent's history.
#pragma once

#include "analysis/Descriptive.h"
#include "group/GroupExport.h"
#include "group/GroupLoader.h"
#include "group/GroupStudy.h"
#include "profile/ProfileModels.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace group {

class TGroupCharts;
class TGroupFilterModel;
class TGroupTableModel;
class THistoryWindow;
class TStatisticsModel;

// Where the folder dialog starts: the folder the group window read last, by
// the rule of DialogStartFolder.
QString LastGroupFolder();
// The name a folder (the system's bytes) is shown by: its last part.
QString FolderName(const std::string& folder);

class TGroupWindow : public QMainWindow {
    Q_OBJECT

public:
    // Opens a record in the main window, by its path's bytes.
    using TOpenRecord = std::function<void(const std::string& path)>;
    // Makes `records` the main window's reference group, named `name`;
    // `folder` is this window's.
    using TUseAsReference = std::function<void(const QString& name, const std::string& folder,
                                               const std::vector<analysis::TRespondent>& records)>;

    explicit TGroupWindow(TOpenRecord openRecord, TUseAsReference useAsReference = {},
                          QWidget* parent = nullptr);
    ~TGroupWindow() override;
    TGroupWindow(const TGroupWindow&) = delete;
    TGroupWindow& operator=(const TGroupWindow&) = delete;

    // Reads every record in `folder` (the system's bytes) and below, off the
    // GUI thread; what was shown before goes, the groups A and B too.
    void OpenFolder(const std::string& folder);
    bool Loading() const;
    void CancelLoading();

    // "Set as A" / "Set as B": the selected rows, or every row shown when
    // fewer than two are selected, labelled with the filter's text or the
    // folder's name. A warning tells how many records A and B share.
    void SetAsA();
    void SetAsB();
    // A group's label (side 0 for A, 1 for B), or a session's (1 or 2) of
    // the retest shown: on the pages, in the tables, the title and the file
    // names offered.
    void SetGroupLabel(int side, const QString& label);
    void SetSessionLabel(int session, const QString& label);
    QString GroupLabel(int side) const;
    // "Use as reference group": every row shown, named after the folder and
    // the filter text.
    void UseAsReference();
    // Shows groups A and B compared; throws when either is empty or a record
    // is in both.
    void Compare();
    // Reads `folder` as the second session of the rows shown, pairs the
    // records by code and shows the two sessions compared once it is read.
    void OpenRetestFolder(const std::string& folder);
    // Back from a comparison to the group's own figures.
    void ShowGroupView();
    // The rows shown as a table file, or the page shown (the group's, or the
    // comparison's) as a PDF file. Throws, writing nothing, when no row is
    // shown, or the page has no record or pair.
    void ExportRows(const std::string& path, tables::TTableFormat format);
    // The comparison or the retest shown as milman-report writes it: its
    // tables in the formats asked for, in `folder` (made when missing).
    void ExportStudy(const std::string& folder, const tables::TTableFormats& formats);
    void WritePdf(const std::string& path);
    void SetCodesOnly(bool codesOnly);

    // The code whose history History… shows: the current row's, as
    // analysis::MatchingCode reads it, when two or more rows shown have it;
    // else empty.
    std::string HistoryCode() const;
    // History…: the window of that code, made or, when open, raised. It
    // follows the rows shown, and closes with this window or when another
    // folder is opened. Throws when the current row has no history.
    THistoryWindow* OpenHistory();

    using TView = TGroupStudy::TView;
    TView View() const { return study_.View(); }
    const TGroupTableModel& Model() const { return *model_; }
    TGroupFilterModel& Filter() { return *filter_; }
    QTableView& Table() { return *table_; }
    const TGroupCharts& Charts() const { return *charts_; }
    const TStatisticsModel& Statistics() const { return *statistics_; }
    // The figures of the rows shown, as last computed.
    const analysis::TScoreStatistics& ShownStatistics() const { return shown_; }
    // One line per file not read: the file and the message.
    QStringList NotReadLines() const;
    // The line under the table that tells the groups' and the pairing's state.
    QString StudyText() const;
    // Recomputes at once what the shown rows' change would recompute shortly.
    void UpdateSummaryNow();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateFilterBar();
    QWidget* CreateCentre();
    void CreateLabels(QWidget* top, QVBoxLayout* topLayout);
    void CreateStatusBar();
    void ConnectTable();
    void SetFocusOrder();
    void AddBatch(TLoadBatch&& batch);
    // One line per file, in the "Not read" list.
    void AddNotRead(const std::vector<TLoadFailure>& failures);
    void LoadingDone(bool cancelled);
    void UpdateTitle();
    void ScheduleSummary();
    void ShowCurrentRow();
    void ApplyDateRange();
    void EnableCommands();
    std::vector<analysis::TRespondent> ChosenRecords() const;
    void RetestBatch(TLoadBatch&& batch);
    void RetestDone(bool cancelled);
    void RefuseNoRows() const;
    void RefuseEmptyPage();
    void AskExport();
    void AskPdf();
    void AskRetestFolder();
    void SetGroup(int side);
    // The label of the rows shown: the filter's text, or the folder's name.
    QString ShownLabel() const;
    QString StudyName() const;
    void ShowComparisonFigures();
    // Where Export… and PDF… start: the folder last written into.
    QString WriteStartFolder() const;
    void Written(const std::string& path);
    void FitIntoScreen();
    void SaveGeometry();
    // Gives each history window open the records of its code among `rows`
    // (the source rows shown).
    void UpdateHistories(const std::vector<int>& rows);
    void CloseHistories();
    // Runs a command through the top-level handler.
    void Run(const std::function<void()>& command);

    TOpenRecord openRecord_;
    TUseAsReference useAsReference_;
    std::string folder_; // the group's, the system's bytes
    QString folderName_;
    TGroupTableModel* model_ = nullptr;
    TGroupFilterModel* filter_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* filterText_ = nullptr;
    QCheckBox* dateRange_ = nullptr;
    QDateEdit* dateFrom_ = nullptr;
    QDateEdit* dateTo_ = nullptr;
    TGroupCharts* charts_ = nullptr;
    TStatisticsModel* statistics_ = nullptr;
    QTableView* statisticsView_ = nullptr;
    QListWidget* notRead_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* studyLine_ = nullptr;
    QLineEdit* groupLabels_[2] = {};
    QLabel* groupSizes_[2] = {};
    QWidget* sessionsBar_ = nullptr;
    QLineEdit* sessionLabels_[2] = {};
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* summaryTimer_ = nullptr;
    QAction* actOpen_ = nullptr;
    QAction* actSetA_ = nullptr;
    QAction* actSetB_ = nullptr;
    QAction* actUseAsReference_ = nullptr;
    QAction* actCompare_ = nullptr;
    QAction* actRetest_ = nullptr;
    QAction* actGroupView_ = nullptr;
    QAction* actExport_ = nullptr;
    QAction* actPdf_ = nullptr;
    QAction* actCodesOnly_ = nullptr;
    QAction* actHistory_ = nullptr;
    QAction* actClose_ = nullptr;
    std::unique_ptr<TGroupLoader> loader_;
    std::unique_ptr<TGroupLoader> retestLoader_;
    std::size_t loadDone_ = 0;
    std::size_t loadTotal_ = 0;
    int retestNotReadFrom_ = 0; // the "Not read" lines before the retest's
    int shownRetestFrom_ = -1;  // the first of the retest shown, or -1

    analysis::TScoreStatistics shown_;
    profile::TMeanProfile shownMeans_{};
    // How many rows shown have each code (MatchingCode), as last computed.
    std::unordered_map<std::string, int> shownCodes_;
    std::map<std::string, QPointer<THistoryWindow>> histories_; // by code
    TGroupStudy study_;
};

} // namespace group
