// The group window's layout, the reading of its folder, the figures of the
// rows shown and the history windows; its study's and writing commands are
// in GroupCommands.cpp.
#include "group/GroupWindow.h"

#include "analysis/Tables.h"
#include "group/GroupCharts.h"
#include "group/GroupModel.h"
#include "group/GroupTables.h"
#include "group/HistoryWindow.h"
#include "group/NotReadText.h"
#include "platform/AtomicFileSet.h"
#include "profile/ProfileModels.h"
#include "report/OutputFolder.h"
#include "report/StudyPages.h"
#include "study/Reading.h"
#include "ui/DesktopConventions.h"
#include "ui/ErrorBox.h"
#include "ui/Folders.h"
#include "ui/PathText.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace group {
namespace {

// Sizes every column of `view` from its font, so that nothing is clipped at
// any font size the desktop sets: wide enough for its header (and the sort
// mark) and for a figure of seven digits, or for the sample text given for it.
void FitColumnsToFont(QTableView& view, std::initializer_list<std::pair<int, QString>> samples) {
    // Traced with a '0' 8 px wide: the padding is 16 px and seven digits need 56 px. A header of
    // 30 px with a 14 px sort mark needs 44 px, so the column gets 56 + 16 = 72 px.
    const QFontMetrics cell = view.fontMetrics();
    const QFontMetrics header = view.horizontalHeader()->fontMetrics();
    const int padding = 2 * cell.horizontalAdvance(QLatin1Char('0'));
    // The header's line height stands in for the width of the sort indicator.
    const int mark = header.height(); // the sort indicator
    const QAbstractItemModel* model = view.model();
    // Runs once over the model's current columns, which is why the figures view is fitted again on
    // each reset.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        int width = std::max(header.horizontalAdvance(title) + mark,
                             cell.horizontalAdvance(QStringLiteral("0000000")));
        // A column named by several samples takes the widest of them.
        for (const auto& [sampleColumn, sample] : samples) {
            if (sampleColumn == column) {
                width = std::max(width, cell.horizontalAdvance(sample));
            }
        }
        view.setColumnWidth(column, width + padding);
    }
}

// The folder key is written by OpenFolder and read by LastGroupFolder; the geometry key is written
// by SaveGeometry and read by the constructor.
const QString kFolderKey = QStringLiteral("group/folder");
const QString kGeometryKey = QStringLiteral("group/geometry");

// How long the figures wait after the rows shown change, so that a reading in
// progress recomputes them a few times a second at most.
constexpr int kSummaryDelay = 250; // ms

} // namespace

// cleanPath drops a trailing separator, so "/data/group/" gives "group". A root path has no file
// name and is shown whole.
QString FolderName(const std::string& folder) {
    const QString path = ui::PathText(folder);
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

QString LastGroupFolder() {
    // The folder is stored as display text and turned back into the system's bytes before the
    // dialog's start folder is chosen from it.
    return ui::DialogStartFolder(ui::PathBytes(ui::ProgramSettings().value(kFolderKey).toString()));
}

TGroupWindow::TGroupWindow(TOpenRecord openRecord, TUseAsReference useAsReference, QWidget* parent)
    : QMainWindow(parent, Qt::Window), openRecord_(std::move(openRecord)),
      useAsReference_(std::move(useAsReference)) {
    setObjectName("GroupWindow");
    setWindowTitle(tr("Group"));
    resize(1240, 900);
    // The saved geometry is restored first and fitted afterwards, so a size saved on a larger
    // screen shrinks to fit this one.
    restoreGeometry(ui::ProgramSettings().value(kGeometryKey).toByteArray());
    FitIntoScreen();

    // The models and the timer exist before the widgets, which CreateCentre connects to them.
    model_ = new TGroupTableModel(this);
    filter_ = new TGroupFilterModel(model_, this);
    summaryTimer_ = new QTimer(this);
    // Single-shot, so each start gives exactly one recompute, 250 ms later.
    summaryTimer_->setSingleShot(true);
    summaryTimer_->setInterval(kSummaryDelay);
    connect(summaryTimer_, &QTimer::timeout, this, [this] { UpdateSummaryNow(); });

    // The order is needed: CreateCentre puts the actions on the table's context menu, ConnectTable
    // needs the table's selection model, and SetFocusOrder needs every widget built.
    CreateActions();
    CreateFilterBar();
    setCentralWidget(CreateCentre());
    CreateStatusBar();
    ConnectTable();
    SetFocusOrder();

    // The loaders come after the widgets their handlers fill. Each reads on its own thread but
    // calls its handlers on this window's thread.
    loader_ = std::make_unique<TGroupLoader>([this](TLoadBatch&& b) { AddBatch(std::move(b)); },
                                             [this](bool cancelled) { LoadingDone(cancelled); });
    retestLoader_ =
        std::make_unique<TGroupLoader>([this](TLoadBatch&& b) { RetestBatch(std::move(b)); },
                                       [this](bool cancelled) { RetestDone(cancelled); });
    // Comes after the loaders, since UpdateTitle and EnableCommands ask them whether they are
    // running. It fills the figures and charts for an empty table.
    UpdateSummaryNow();
    EnableCommands();
}

TGroupWindow::~TGroupWindow() {
    // The program may end with the window open: it closes no more then.
    if (isVisible()) {
        SaveGeometry();
    }
    // The readers stop before the models they fill go.
    loader_.reset();
    retestLoader_.reset();
}

void TGroupWindow::Run(const std::function<void()>& command) {
    // Every command runs inside ui::RunHandler, including OpenHistory, which throws when there is
    // no history to show.
    ui::RunHandler(command);
}

// Every command is in the menu bar, where the keyboard reaches it (Alt or
// F10, then the underlined letters) and shows its shortcut; the tool bar holds
// the same actions for the mouse.
void TGroupWindow::CreateActions() {
    // Builds an action with its object name and shortcut (an empty key sequence gives none) and
    // runs `slot` through Run; the connection keeps its own copy of `slot`.
    const auto add = [this](const QString& text, const char* name, const QKeySequence& key,
                            auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, slot] { Run([slot] { slot(); }); });
        return action;
    };
    actOpen_ = add(tr("&Folder…"), "actGroupFolder", QKeySequence::Open, [this] {
        // A cancelled dialog returns an empty string and opens nothing.
        const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Open a group: the folder of its records"), LastGroupFolder());
        if (!folder.isEmpty()) {
            OpenFolder(ui::PathBytes(folder));
        }
    });
    actSetA_ = add(tr("Set as &A"), "actSetA", {}, [this] { SetAsA(); });
    actSetB_ = add(tr("Set as &B"), "actSetB", {}, [this] { SetAsB(); });
    actCompare_ = add(tr("&Compare"), "actCompare", QKeySequence(Qt::CTRL | Qt::Key_M),
                      [this] { Compare(); });
    actRetest_ = add(tr("&Retest…"), "actRetest", QKeySequence(Qt::CTRL | Qt::Key_R),
                     [this] { AskRetestFolder(); });
    actGroupView_ = add(tr("&Group figures"), "actGroupView", {}, [this] { ShowGroupView(); });
    actUseAsReference_ =
        add(tr("&Use as reference group"), "actUseAsReference", {}, [this] { UseAsReference(); });
    actUseAsReference_->setToolTip(
        tr("The rows shown become the main window's reference group for Figures… and the page"));
    actExport_ = add(tr("&Export…"), "actExport", QKeySequence(Qt::CTRL | Qt::Key_E),
                     [this] { AskExport(); });
    actPdf_ = add(tr("&PDF…"), "actGroupPdf", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                  [this] { AskPdf(); });
    // Made by hand rather than through add because it is checkable. Its state is read where
    // history windows are made, and its toggled signal passes the state on to the windows already
    // open.
    actCodesOnly_ = new QAction(tr("&Without names"), this);
    actCodesOnly_->setObjectName("actCodesOnly");
    actCodesOnly_->setCheckable(true);
    actCodesOnly_->setToolTip(
        tr("Exports leave out names and file paths, history windows the name: the code stays"));
    connect(actCodesOnly_, &QAction::toggled, this, [this](bool codesOnly) {
        // Entries whose windows are already destroyed read as null through QPointer and are
        // skipped.
        for (const auto& [code, window] : histories_) {
            if (window != nullptr) {
                window->SetCodesOnly(codesOnly);
            }
        }
    });
    actHistory_ = add(tr("&History…"), "actHistory", QKeySequence(Qt::CTRL | Qt::Key_H),
                      [this] { OpenHistory(); });
    actHistory_->setToolTip(tr("The sessions of the current row's respondent: every record of "
                               "the code among the rows shown, by test date"));
    actClose_ = new QAction(tr("&Close"), this);
    actClose_->setObjectName("actGroupClose");
    // Escape closes the window too; the event filter lets it through from the text fields, as it
    // does every window shortcut.
    actClose_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(actClose_, &QAction::triggered, this, &QWidget::close);
    CreateMenus();

    // The tool bar repeats the menus' actions except Close.
    QToolBar* bar = addToolBar(tr("Group"));
    bar->setObjectName("GroupTools");
    bar->setMovable(false);
    bar->addActions({actOpen_});
    bar->addSeparator();
    bar->addActions({actSetA_, actSetB_, actCompare_, actRetest_, actGroupView_});
    bar->addSeparator();
    bar->addAction(actHistory_);
    bar->addSeparator();
    bar->addAction(actUseAsReference_);
    bar->addSeparator();
    bar->addActions({actExport_, actPdf_, actCodesOnly_});
}

void TGroupWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("GroupFileMenu");
    file->addActions({actOpen_, actExport_, actPdf_});
    file->addSeparator();
    file->addAction(actCodesOnly_);
    file->addSeparator();
    file->addAction(actClose_);
    QMenu* study = menuBar()->addMenu(tr("&Analysis"));
    study->setObjectName("GroupAnalysisMenu");
    study->addActions({actSetA_, actSetB_, actCompare_, actRetest_, actGroupView_});
    study->addSeparator();
    study->addAction(actHistory_);
    study->addSeparator();
    study->addAction(actUseAsReference_);
}

void TGroupWindow::CreateFilterBar() {
    auto* bar = new QToolBar(tr("Filter"), this);
    bar->setObjectName("GroupFilter");
    bar->setMovable(false);
    // The break puts the filter bar on a row of its own under the command bar.
    addToolBarBreak();
    addToolBar(bar);
    filterText_ = new QLineEdit(bar);
    filterText_->setObjectName("GroupFilterText");
    filterText_->setPlaceholderText(tr("Filter by code, name or file"));
    filterText_->setAccessibleName(tr("Filter by code, name or file"));
    filterText_->setClearButtonEnabled(true);
    filterText_->setMaximumWidth(360);
    bar->addWidget(filterText_);
    // Each keystroke calls SetText, which returns early when the folded text is unchanged.
    connect(filterText_, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter_->SetText(text); });
    bar->addSeparator();
    dateRange_ = new QCheckBox(tr("Tested from"), bar);
    dateFrom_ = new QDateEdit(QDate(2000, 1, 1), bar);
    dateTo_ = new QDateEdit(QDate::currentDate(), bar);
    for (QDateEdit* edit : {dateFrom_, dateTo_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The date fields stay disabled while the check box is off, which is when no range
        // applies.
        edit->setEnabled(false);
        // A date changed while the range is off still calls ApplyDateRange, which passes the open
        // range again; SetDateRange sees no change and refilters nothing.
        connect(edit, &QDateEdit::dateChanged, this, [this] { ApplyDateRange(); });
    }
    connect(dateRange_, &QCheckBox::toggled, this, [this](bool on) {
        dateFrom_->setEnabled(on);
        dateTo_->setEnabled(on);
        // Applied again on every toggle: turning it on sets the two dates shown, and turning it
        // off opens both ends, which also brings back rows without a date.
        ApplyDateRange();
    });
    // The check box and the label say what the date fields are; a screen
    // reader reads the fields' own names.
    dateFrom_->setAccessibleName(tr("Tested from"));
    dateTo_->setAccessibleName(tr("Tested to"));
    bar->addWidget(dateRange_);
    bar->addWidget(dateFrom_);
    auto* to = new QLabel(tr(" to "), bar);
    to->setBuddy(dateTo_);
    bar->addWidget(to);
    bar->addWidget(dateTo_);
    for (QWidget* field : {static_cast<QWidget*>(filterText_), static_cast<QWidget*>(dateFrom_),
                           static_cast<QWidget*>(dateTo_)}) {
        // Each field's ShortcutOverride goes to eventFilter first.
        field->installEventFilter(this);
    }
}

// Each group's and each session's label, which the user may change, under
// the table; the sessions' once there is a retest.
void TGroupWindow::CreateLabels(QWidget* top, QVBoxLayout* topLayout) {
    // Builds one row of two captioned fields. `sizes` may be null, as for the sessions, which get
    // no size labels. The fields start disabled.
    const auto labelRow = [this, top](const QString(&captions)[2], const char* const(&names)[2],
                                      const QString(&accessible)[2], QLineEdit*(&edits)[2],
                                      QLabel** sizes, auto setLabel) {
        auto* row = new QWidget(top);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int side = 0; side < 2; ++side) {
            auto* caption = new QLabel(captions[side], row);
            edits[side] = new QLineEdit(row);
            edits[side]->setObjectName(names[side]);
            edits[side]->setAccessibleName(accessible[side]);
            edits[side]->setEnabled(false);
            edits[side]->setMaximumWidth(260);
            edits[side]->installEventFilter(this);
            caption->setBuddy(edits[side]);
            // textEdited fires only on the user's edits, not on setText, so setting a field's text
            // from the study does not call back into it.
            connect(edits[side], &QLineEdit::textEdited, this,
                    [setLabel, side](const QString& text) { setLabel(side, text); });
            layout->addWidget(caption);
            layout->addWidget(edits[side]);
            if (sizes != nullptr) {
                sizes[side] = new QLabel(row);
                layout->addWidget(sizes[side]);
            }
            // A gap two letters wide between the pairs, so it scales with the font.
            layout->addSpacing(caption->fontMetrics().horizontalAdvance(QStringLiteral("xx")));
        }
        layout->addStretch();
        return row;
    };
    topLayout->addWidget(
        labelRow({tr("Group A:"), tr("Group B:")}, {"GroupLabelA", "GroupLabelB"},
                 {tr("Label of group A"), tr("Label of group B")}, groupLabels_, groupSizes_,
                 [this](int side, const QString& text) { SetGroupLabel(side, text); }));
    // The session fields are numbered 0 and 1 here but 1 and 2 by SetSessionLabel.
    sessionsBar_ =
        labelRow({tr("Session 1:"), tr("Session 2:")}, {"SessionLabel1", "SessionLabel2"},
                 {tr("Label of session 1"), tr("Label of session 2")}, sessionLabels_, nullptr,
                 [this](int side, const QString& text) { SetSessionLabel(side + 1, text); });
    // Hidden until there is a retest; hidden fields take no focus and are passed over by Tab.
    sessionsBar_->hide();
    topLayout->addWidget(sessionsBar_);
}

QWidget* TGroupWindow::CreateCentre() {
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("GroupSplitter");

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableView(top);
    table_->setObjectName("GroupTable");
    table_->setAccessibleName(tr("Records"));
    // The table shows the proxy, so each of its indexes must go through mapToSource before
    // model_'s accessors use it, as ConnectTable and HistoryCode do.
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move between cells.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    // No column is sorted at first, so the rows keep the order in which they were read until a
    // header is clicked.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    // Only the naming columns have samples; the score and figure columns fit their header or seven
    // digits.
    FitColumnsToFont(*table_, {{gcCode, QStringLiteral("00000000")},
                               {gcName, QStringLiteral("Xxxxxxxxxxxx Xxxxxxx")},
                               {gcTested, QStringLiteral("0000-00-00 00:00:00")},
                               {gcFile, QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxx")}});
    // A row's own commands on its context menu (the menu key or Shift+F10 too).
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(table_);
    separator->setSeparator(true);
    // The separator keeps History apart from Set as A and Set as B on the context menu.
    table_->addActions({actHistory_, separator, actSetA_, actSetB_});
    topLayout->addWidget(table_);
    CreateLabels(top, topLayout);
    studyLine_ = new QLabel(top);
    studyLine_->setObjectName("GroupStudyLine");
    studyLine_->setWordWrap(true);
    topLayout->addWidget(studyLine_);

    charts_ = new TGroupCharts(splitter);
    charts_->setObjectName("GroupCharts");

    tabs_ = new QTabWidget(splitter);
    tabs_->setObjectName("GroupTabs");
    statistics_ = new TStatisticsModel(this);
    statisticsView_ = new QTableView(tabs_);
    statisticsView_->setObjectName("GroupStatistics");
    statisticsView_->setAccessibleName(tr("Figures of the group"));
    statisticsView_->setModel(statistics_);
    statisticsView_->setTabKeyNavigation(false);
    statisticsView_->verticalHeader()->hide();
    // Uses the same row height as the records' table.
    statisticsView_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    tabs_->addTab(statisticsView_, tr("Figures"));
    // Refitted on each reset, since SetReading changes the columns and their headers between the
    // group's, the comparison's and the retest's tables.
    connect(statistics_, &QAbstractItemModel::modelReset, statisticsView_, [this] {
        FitColumnsToFont(*statisticsView_, {{0, QStringLiteral("Xx xxxxx. XX")}});
    });
    notRead_ = new QListWidget(tabs_);
    notRead_->setObjectName("GroupNotRead");
    notRead_->setAccessibleName(tr("Files not read"));
    notRead_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabs_->addTab(notRead_, tr("Not read"));
    // Ctrl+C copies the lines selected (all when none is), to pass them on.
    auto* copy = new QAction(tr("Copy"), notRead_);
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut keeps this Ctrl+C to the list; the window's event filter passes only window
    // shortcuts, so it leaves this one alone.
    copy->setShortcutContext(Qt::WidgetShortcut);
    notRead_->addAction(copy);
    notRead_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this] {
        QStringList lines;
        for (const QListWidgetItem* item : notRead_->selectedItems()) {
            lines << item->text();
        }
        // Selected lines come in selection order; with none selected, every line is copied.
        QGuiApplication::clipboard()->setText(
            (lines.isEmpty() ? NotReadLines() : lines).join(QLatin1Char('\n')));
    });

    splitter->addWidget(top);
    splitter->addWidget(charts_);
    splitter->addWidget(tabs_);
    // The table and the charts each take three parts of the height and the tabs take two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    return splitter;
}

void TGroupWindow::CreateStatusBar() {
    progress_ = new QProgressBar(this);
    progress_->setObjectName("GroupProgress");
    progress_->setAccessibleName(tr("Reading the folder"));
    progress_->setMaximumWidth(320);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName("GroupCancel");
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelLoading(); });
    ui::AnnounceStatusMessages(statusBar());
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    // Shown only while a folder is read: OpenFolder shows them and LoadingDone hides them.
    progress_->hide();
    cancel_->hide();
}

// Tab follows the window from top to bottom and left to right: the filter,
// the records, the three charts, the figures and the files not read, and Cancel while a folder
// is read; from the last it comes back to the filter.
void TGroupWindow::SetFocusOrder() {
    // The tab widget passes its focus to its tab bar: in the order once, as the bar.
    // (setting the widget's policy sets its bar's too).
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->tabBar()->setFocusPolicy(Qt::TabFocus);
    QWidget* const order[] = {filterText_,
                              dateRange_,
                              dateFrom_,
                              dateTo_,
                              table_,
                              groupLabels_[0],
                              groupLabels_[1],
                              sessionLabels_[0],
                              sessionLabels_[1],
                              charts_->Charts()[0],
                              charts_->Charts()[1],
                              charts_->Charts()[2],
                              tabs_->tabBar(),
                              statisticsView_,
                              notRead_,
                              cancel_};
    // Each widget is chained after the one before it in the list.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TGroupWindow::ConnectTable() {
    // The figures follow the rows shown: rows read, filtered in or out, sorted.
    connect(filter_, &QAbstractItemModel::rowsInserted, this, [this] { ScheduleSummary(); });
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, [this] { ScheduleSummary(); });
    connect(filter_, &QAbstractItemModel::modelReset, this, [this] { ScheduleSummary(); });
    connect(filter_, &QAbstractItemModel::layoutChanged, this, [this] { ScheduleSummary(); });
    // Both the chart's single profile and the History command follow the current row.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowCurrentRow();
        EnableCommands();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { EnableCommands(); });
    // Enter or a double click: the record in the main window, as Open shows it.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        // The index belongs to the proxy. openRecord_ may be empty, and Enter then does nothing.
        const QModelIndex source = filter_->mapToSource(index);
        if (source.isValid() && openRecord_) {
            openRecord_(model_->Record(source.row()).File);
        }
    });
}

void TGroupWindow::OpenFolder(const std::string& folder) {
    // A retest reading under way is cancelled before the folder changes. The main reading needs no
    // cancel here, since Start stops a reading under way itself.
    retestLoader_->Cancel();
    // History windows show the old folder's records, so they are closed.
    CloseHistories();
    folder_ = folder;
    folderName_ = FolderName(folder);
    // Remembered at once, so the folder dialog starts here next time even if this reading is
    // cancelled.
    ui::ProgramSettings().setValue(kFolderKey, ui::PathText(folder));
    model_->Reset(folder);
    notRead_->clear();
    shownRetestFrom_ = -1;
    // Groups A and B keep their records: each may come from another folder.
    study_.NewFolder();
    sessionsBar_->hide();
    // Clears the figures and charts at once rather than after the delay.
    UpdateSummaryNow();
    loadDone_ = 0;
    loadTotal_ = 0;
    // A 0–0 range shows a busy bar until the first batch gives the total.
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->show();
    // Started after the reset, so the first batch lands in the emptied model.
    loader_->Start(folder);
    UpdateTitle();
    EnableCommands();
}

bool TGroupWindow::Loading() const {
    return loader_->Running() || retestLoader_->Running();
}

void TGroupWindow::CancelLoading() {
    loader_->Cancel();
    retestLoader_->Cancel();
}

void TGroupWindow::AddBatch(TLoadBatch&& batch) {
    // The records move into the model. Done and Total are the reader's counts so far and feed the
    // bar and the title.
    model_->Append(std::move(batch.Records));
    AddNotRead(batch.Failures);
    loadDone_ = batch.Done;
    loadTotal_ = batch.Total;
    progress_->setRange(0, static_cast<int>(loadTotal_));
    progress_->setValue(static_cast<int>(loadDone_));
    UpdateTitle();
}

void TGroupWindow::AddNotRead(const std::vector<TLoadFailure>& failures) {
    for (const TLoadFailure& failure : failures) {
        notRead_->addItem(ui::PathText(failure.File) + QStringLiteral(": ") +
                          ReadableReason(failure.Message));
    }
    // Tab 1 is Not read; with 3 failures its text becomes "Not read (3)".
    tabs_->setTabText(1, notRead_->count() == 0 ? tr("Not read")
                                                : tr("Not read (%1)").arg(notRead_->count()));
}

void TGroupWindow::LoadingDone(bool cancelled) {
    if (notRead_->count() > 0) {
        tabs_->setCurrentWidget(notRead_); // what needs looking into first
    }
    progress_->hide();
    cancel_->hide();
    UpdateTitle();
    // The figures are brought up to date now instead of when the timer next fires.
    UpdateSummaryNow();
    EnableCommands();
    // A cancel reports the counts of the last batch taken, for example "Reading cancelled: 120 of
    // 500 records tried"; otherwise the message is cleared.
    statusBar()->showMessage(
        cancelled ? tr("Reading cancelled: %1 of %2 records tried").arg(loadDone_).arg(loadTotal_)
                  : QString());
}

void TGroupWindow::UpdateTitle() {
    // While the folder is read, the title shows the progress whatever the view; otherwise it
    // follows the view.
    if (loader_->Running()) {
        setWindowTitle(
            tr("Group: %1 — reading %2 of %3").arg(folderName_).arg(loadDone_).arg(loadTotal_));
        return;
    }
    switch (View()) {
    case TView::Group:
        setWindowTitle(tr("Group: %1 — n = %2").arg(ShownLabel()).arg(filter_->rowCount()));
        break;
    case TView::Compare:
        // Compared() is read only in the Compare view, where it is valid.
        setWindowTitle(tr("Compare: %1 (n = %2) and %3 (n = %4)")
                           .arg(QString::fromStdString(study_.Compared().A.Label))
                           .arg(study_.Compared().A.Records.size())
                           .arg(QString::fromStdString(study_.Compared().B.Label))
                           .arg(study_.Compared().B.Records.size()));
        break;
    case TView::Retest:
        // Retested() is non-null in the Retest view, which only FinishRetest turns to.
        setWindowTitle(tr("Retest: %1 and %2 — %3 pairs")
                           .arg(QString::fromStdString(study_.Retested()->First.Label),
                                QString::fromStdString(study_.Retested()->Second.Label))
                           .arg(study_.Retested()->Pairing.Pairs.size()));
        break;
    }
}

void TGroupWindow::ApplyDateRange() {
    if (dateRange_->isChecked()) {
        filter_->SetDateRange(dateFrom_->date(), dateTo_->date());
    } else {
        // Null dates open both ends of the range.
        filter_->SetDateRange({}, {});
    }
}

void TGroupWindow::ScheduleSummary() {
    // Not restarted while it runs: a long reading still updates the figures.
    if (!summaryTimer_->isActive()) {
        // With batches every 40 ms, about six batches arrive during one 250 ms wait and are summed
        // in a single recompute.
        summaryTimer_->start();
    }
}

void TGroupWindow::UpdateSummaryNow() {
    // Stopped so that a pending timeout does not recompute the same rows again.
    summaryTimer_->stop();
    // Rebuilt from scratch over the shown rows, in their shown order.
    shown_ = analysis::TScoreStatistics();
    shownCodes_.clear();
    const std::vector<int> rows = filter_->ShownRows();
    for (const int row : rows) {
        const analysis::TRespondent& record = model_->Record(row);
        shown_.Add(record.Profile);
        // Codes are counted in the form MatchingCode gives them, and an empty result is never
        // counted, so a row without a code has no history. A code on three shown rows counts 3.
        if (std::string code = analysis::MatchingCode(record.Id.Code); !code.empty()) {
            ++shownCodes_[std::move(code)];
        }
    }
    shownMeans_ = shown_.Means();
    // The figures pane and the chart follow the rows only in the group's view; the comparison and
    // the retest keep their own tables there. The title, the history windows and the commands
    // follow the rows in every view.
    if (View() == TView::Group) {
        statistics_->SetReading(study::GroupReading(shown_));
        ShowCurrentRow();
    }
    UpdateTitle();
    UpdateHistories(rows);
    EnableCommands();
}

void TGroupWindow::ShowCurrentRow() {
    if (View() != TView::Group) {
        return;
    }
    // The foot line gives the number of rows the mean is taken over.
    const QString foot = profile::GroupFootLine(shown_.Count());
    const QModelIndex current = filter_->mapToSource(table_->currentIndex());
    if (!current.isValid()) {
        // Without a current row, only the mean profile is drawn.
        charts_->ShowMean(shownMeans_, foot);
        return;
    }
    const analysis::TRespondent& r = model_->Record(current.row());
    // The current row's profile is drawn over the mean, tagged with its code or, when the code is
    // empty, its file.
    const QString tag = QString::fromStdString(r.Id.Code.empty() ? r.File : r.Id.Code);
    charts_->ShowMean(shownMeans_, foot, &r.Profile, tag);
}

QStringList TGroupWindow::NotReadLines() const {
    QStringList lines;
    for (int i = 0; i < notRead_->count(); ++i) {
        lines << notRead_->item(i)->text();
    }
    return lines;
}

QString TGroupWindow::StudyText() const {
    return studyLine_->text();
}

void TGroupWindow::SaveGeometry() {
    ui::ProgramSettings().setValue(kGeometryKey, saveGeometry());
}

// The window's shortcuts go before a text field's own keys: a field would take
// Ctrl+E as "end of line" and keep Export… from the keyboard.
bool TGroupWindow::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride arrives before the key reaches the focused field; returning true keeps the
    // field from accepting it, so the window's shortcut runs.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Only window shortcuts count, so a field keeps its own keys for every other combination.
        for (const QAction* action : findChildren<QAction*>()) {
            if (action->shortcutContext() == Qt::WindowShortcut &&
                action->shortcuts().contains(pressed)) {
                return true; // left unaccepted: the shortcut runs
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TGroupWindow::closeEvent(QCloseEvent* event) {
    SaveGeometry();
    // The readers are told to stop, without waiting for them, and the history windows are closed
    // with this one.
    CancelLoading();
    CloseHistories();
    QMainWindow::closeEvent(event);
}

std::vector<analysis::TRespondent> TGroupWindow::ChosenRecords() const {
    // With one row or none selected, every shown row counts, in shown order. With two or more,
    // only the selected rows count, sorted into source (reading) order rather than view order:
    // rows 7, 2 and 5 give 2, 5, 7.
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.size() < 2) {
        return filter_->ShownRecords();
    }
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        rows.push_back(filter_->mapToSource(index).row());
    }
    std::sort(rows.begin(), rows.end());
    std::vector<analysis::TRespondent> records;
    records.reserve(rows.size());
    for (const int row : rows) {
        records.push_back(model_->Record(row));
    }
    return records;
}

void TGroupWindow::EnableCommands() {
    // While either reader runs, every command that uses the rows is off.
    const bool reading = Loading();
    const bool rows = filter_->rowCount() > 0;
    actSetA_->setEnabled(!reading && rows);
    actSetB_->setEnabled(!reading && rows);
    actUseAsReference_->setEnabled(!reading && rows && useAsReference_);
    actCompare_->setEnabled(!reading && study_.CanCompare());
    actRetest_->setEnabled(!reading && rows);
    // Group figures is needed only outside the group's view.
    actGroupView_->setEnabled(View() != TView::Group);
    // With no rows shown, Export… and PDF… still write a comparison or a retest that is on show.
    actExport_->setEnabled(!reading && (rows || View() != TView::Group));
    actPdf_->setEnabled(!reading && (rows || View() != TView::Group));
    // History needs the current row's code on at least two shown rows.
    actHistory_->setEnabled(!reading && !HistoryCode().empty());
    // The study line is rebuilt here as well, so it follows each state change that ends by calling
    // this.
    QString line = tr("A: %1 records, B: %2 records").arg(study_.SizeA()).arg(study_.SizeB());
    if (const study::TSharedFiles& shared = study_.Shared(); shared.Count > 0) {
        // Groups that share records are not independent, so the warning stays for as long as they
        // share any.
        line += QStringLiteral("   ") + tr("⚠ %1 records are in both A and B").arg(shared.Count);
    }
    if (View() == TView::Retest) {
        // Non-null in the Retest view.
        const study::TRetest& retest = *study_.Retested();
        line += QStringLiteral("   ") +
                tr("Retest with %1: %2 pairs by code, %3 records unpaired, %4 codes duplicated")
                    .arg(QString::fromStdString(retest.Second.Label))
                    .arg(retest.Pairing.Pairs.size())
                    .arg(retest.Pairing.Unpaired.size())
                    .arg(retest.Pairing.Duplicates.size());
    }
    studyLine_->setText(line);
}

void TGroupWindow::SetCodesOnly(bool codesOnly) {
    actCodesOnly_->setChecked(codesOnly);
}

std::string TGroupWindow::HistoryCode() const {
    const QModelIndex current = filter_->mapToSource(table_->currentIndex());
    if (!current.isValid()) {
        return {};
    }
    std::string code = analysis::MatchingCode(model_->Record(current.row()).Id.Code);
    const auto found = shownCodes_.find(code);
    // Counted at the last summary; a code found on one shown row or on none gives no history.
    return found != shownCodes_.end() && found->second >= 2 ? code : std::string();
}

THistoryWindow* TGroupWindow::OpenHistory() {
    UpdateSummaryNow(); // the rows shown as they are now, not as the figures last saw them
    const std::string code = HistoryCode();
    if (code.empty()) {
        // The exception goes up through Run to ui::RunHandler.
        throw std::runtime_error(tr("The current row's code is not on two or more of the rows "
                                    "shown: there is no history to show")
                                     .toStdString());
    }
    // operator[] adds a null pointer for a code not yet seen.
    QPointer<THistoryWindow>& window = histories_[code];
    // A window closed goes at the next turn of the event loop: a new one takes its place.
    if (window == nullptr || !window->isVisible()) {
        window = new THistoryWindow(code, folder_, this);
        window->SetCodesOnly(actCodesOnly_->isChecked());
        // The new window is filled with its code's shown rows now, not at the next summary.
        UpdateHistories(filter_->ShownRows());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TGroupWindow::UpdateHistories(const std::vector<int>& rows) {
    // Drops the windows already destroyed, whose QPointer reads null.
    std::erase_if(histories_, [](const auto& item) { return item.second == nullptr; });
    // Without windows, the rows are not scanned at all.
    if (histories_.empty()) {
        return;
    }
    struct TFound {
        std::vector<analysis::TRespondent> Records;
        std::vector<QString> Files;
    };
    std::map<std::string, TFound> found;
    // One pass over the shown rows collects, for each code that has a window, its records and
    // their files as the table shows them.
    for (const int row : rows) {
        const analysis::TRespondent& record = model_->Record(row);
        std::string code = analysis::MatchingCode(record.Id.Code);
        if (histories_.contains(code)) {
            TFound& of = found[std::move(code)];
            of.Records.push_back(record);
            of.Files.push_back(model_->Text(row, gcFile));
        }
    }
    for (const auto& [code, window] : histories_) {
        // A code with no shown row left gets empty lists, so its window empties instead of keeping
        // its old rows.
        TFound& of = found[code];
        window->SetRecords(std::move(of.Records), std::move(of.Files));
    }
}

void TGroupWindow::CloseHistories() {
    for (const auto& [code, window] : histories_) {
        if (window != nullptr) {
            window->close();
        }
    }
    // Cleared after closing, so no entry outlives the folder.
    histories_.clear();
}

// The window inside the screen's free area, however large it was last or
// is by default: the status bar with its progress, Cancel and messages stays
// in sight.
void TGroupWindow::FitIntoScreen() {
    const QScreen* shown = screen();
    // Without a screen yet, the window is left as it is.
    if (shown == nullptr) {
        return;
    }
    const QRect free = shown->availableGeometry();
    // The frame's title bar and edges, which the window's own size leaves out.
    const QSize frame(16, 48);
    // With a free area of 1920 × 1040, the window may be at most 1904 × 992: a saved 2000 × 1200
    // is cut to that size, while the default 1240 × 900 fits.
    const QSize most = free.size() - frame;
    if (width() > most.width() || height() > most.height()) {
        resize(std::min(width(), most.width()), std::min(height(), most.height()));
    }
    const QRect place = frameGeometry();
    if (!free.contains(place)) {
        // The frame is clamped into the free area. The max keeps the upper bound at or above the
        // lower one when the frame is wider or taller than the free area, as std::clamp requires.
        // With a free area 0 to 1919 wide and a frame 1000 wide, a left edge at 1500 moves to 919.
        move(std::clamp(place.left(), free.left(),
                        std::max(free.left(), free.right() - place.width())),
             std::clamp(place.top(), free.top(),
                        std::max(free.top(), free.bottom() - place.height())));
    }
}

} // namespace group
