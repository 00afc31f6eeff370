// The group window's layout, the reading of its folder, the figures of the
// rows shown, and the commands that compare (through TGroupStudy) and write.
#include "group/GroupWindow.h"

#include "analysis/Tables.h"
#include "group/GroupCharts.h"
#include "group/GroupModel.h"
#include "group/GroupTables.h"
#include "group/HistoryWindow.h"
#include "profile/ProfileModels.h"
#include "report/OutputFolder.h"
#include "report/StudyPages.h"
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
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace group {
namespace {

// Sizes every column of `view` from its font, so that nothing is clipped at
// any font size the desktop sets: wide enough for its header (and the sort
// mark) and for a figure of seven digits, or for the sample text given for it.
void FitColumnsToFont(QTableView& view, std::initializer_list<std::pair<int, QString>> samples) {
    const QFontMetrics cell = view.fontMetrics();
    const QFontMetrics header = view.horizontalHeader()->fontMetrics();
    const int padding = 2 * cell.horizontalAdvance(QLatin1Char('0'));
    const int mark = header.height(); // the sort indicator
    const QAbstractItemModel* model = view.model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        int width = std::max(header.horizontalAdvance(title) + mark,
                             cell.horizontalAdvance(QStringLiteral("0000000")));
        for (const auto& [sampleColumn, sample] : samples) {
            if (sampleColumn == column) {
                width = std::max(width, cell.horizontalAdvance(sample));
            }
        }
        view.setColumnWidth(column, width + padding);
    }
}

const QString kFolderKey = QStringLiteral("group/folder");
const QString kGeometryKey = QStringLiteral("group/geometry");

// How long the figures wait after the rows shown change, so that a reading in
// progress recomputes them a few times a second at most.
constexpr int kSummaryDelay = 250; // ms

QString FolderName(const std::string& folder) {
    const QString path = ui::PathText(folder);
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

QString LastGroupFolder() {
    return ui::DialogStartFolder(ui::PathBytes(ui::ProgramSettings().value(kFolderKey).toString()));
}

TGroupWindow::TGroupWindow(TOpenRecord openRecord, TUseAsReference useAsReference, QWidget* parent)
    : QMainWindow(parent, Qt::Window), openRecord_(std::move(openRecord)),
      useAsReference_(std::move(useAsReference)) {
    setObjectName("GroupWindow");
    setWindowTitle(tr("Group"));
    resize(1240, 900);
    restoreGeometry(ui::ProgramSettings().value(kGeometryKey).toByteArray());

    model_ = new TGroupTableModel(this);
    filter_ = new TGroupFilterModel(model_, this);
    summaryTimer_ = new QTimer(this);
    summaryTimer_->setSingleShot(true);
    summaryTimer_->setInterval(kSummaryDelay);
    connect(summaryTimer_, &QTimer::timeout, this, [this] { UpdateSummaryNow(); });

    CreateActions();
    CreateFilterBar();
    setCentralWidget(CreateCentre());
    CreateStatusBar();
    ConnectTable();
    SetFocusOrder();

    loader_ = std::make_unique<TGroupLoader>([this](TLoadBatch&& b) { AddBatch(std::move(b)); },
                                             [this](bool cancelled) { LoadingDone(cancelled); });
    retestLoader_ =
        std::make_unique<TGroupLoader>([this](TLoadBatch&& b) { RetestBatch(std::move(b)); },
                                       [this](bool cancelled) { RetestDone(cancelled); });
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
    ui::RunHandler(command);
}

// Every command is in the menu bar, where the keyboard reaches it (Alt or
// F10, then the underlined letters) and shows its shortcut; the tool bar holds
// the same actions for the mouse.
void TGroupWindow::CreateActions() {
    const auto add = [this](const QString& text, const char* name, const QKeySequence& key,
                            auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, slot] { Run([slot] { slot(); }); });
        return action;
    };
    actOpen_ = add(tr("&Folder…"), "actGroupFolder", QKeySequence::Open, [this] {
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
    actCodesOnly_ = new QAction(tr("&Without names"), this);
    actCodesOnly_->setObjectName("actCodesOnly");
    actCodesOnly_->setCheckable(true);
    actCodesOnly_->setToolTip(
        tr("Exports leave out names and file paths, history windows the name: the code stays"));
    connect(actCodesOnly_, &QAction::toggled, this, [this](bool codesOnly) {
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
    actClose_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(actClose_, &QAction::triggered, this, &QWidget::close);
    CreateMenus();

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
    addToolBarBreak();
    addToolBar(bar);
    filterText_ = new QLineEdit(bar);
    filterText_->setObjectName("GroupFilterText");
    filterText_->setPlaceholderText(tr("Filter by code, name or file"));
    filterText_->setAccessibleName(tr("Filter by code, name or file"));
    filterText_->setClearButtonEnabled(true);
    filterText_->setMaximumWidth(360);
    bar->addWidget(filterText_);
    connect(filterText_, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter_->SetText(text); });
    bar->addSeparator();
    dateRange_ = new QCheckBox(tr("Tested from"), bar);
    dateFrom_ = new QDateEdit(QDate(2000, 1, 1), bar);
    dateTo_ = new QDateEdit(QDate::currentDate(), bar);
    for (QDateEdit* edit : {dateFrom_, dateTo_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setEnabled(false);
        connect(edit, &QDateEdit::dateChanged, this, [this] { ApplyDateRange(); });
    }
    connect(dateRange_, &QCheckBox::toggled, this, [this](bool on) {
        dateFrom_->setEnabled(on);
        dateTo_->setEnabled(on);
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
        field->installEventFilter(this);
    }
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
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move between cells.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    FitColumnsToFont(*table_, {{gcCode, QStringLiteral("00000000")},
                               {gcName, QStringLiteral("Xxxxxxxxxxxx Xxxxxxx")},
                               {gcTested, QStringLiteral("0000-00-00 00:00:00")},
                               {gcFile, QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxx")}});
    // A row's own commands on its context menu (the menu key or Shift+F10 too).
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(table_);
    separator->setSeparator(true);
    table_->addActions({actHistory_, separator, actSetA_, actSetB_});
    topLayout->addWidget(table_);
    studyLine_ = new QLabel(top);
    studyLine_->setObjectName("GroupStudyLine");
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
    statisticsView_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    tabs_->addTab(statisticsView_, tr("Figures"));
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
    copy->setShortcutContext(Qt::WidgetShortcut);
    notRead_->addAction(copy);
    notRead_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this] {
        QStringList lines;
        for (const QListWidgetItem* item : notRead_->selectedItems()) {
            lines << item->text();
        }
        QGuiApplication::clipboard()->setText(
            (lines.isEmpty() ? NotReadLines() : lines).join(QLatin1Char('\n')));
    });

    splitter->addWidget(top);
    splitter->addWidget(charts_);
    splitter->addWidget(tabs_);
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
                              charts_->Charts()[0],
                              charts_->Charts()[1],
                              charts_->Charts()[2],
                              tabs_->tabBar(),
                              statisticsView_,
                              notRead_,
                              cancel_};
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
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowCurrentRow();
        EnableCommands();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { EnableCommands(); });
    // Enter or a double click: the record in the main window, as Open shows it.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        const QModelIndex source = filter_->mapToSource(index);
        if (source.isValid() && openRecord_) {
            openRecord_(model_->Record(source.row()).File);
        }
    });
}

void TGroupWindow::OpenFolder(const std::string& folder) {
    retestLoader_->Cancel();
    CloseHistories();
    folder_ = folder;
    folderName_ = FolderName(folder);
    ui::ProgramSettings().setValue(kFolderKey, ui::PathText(folder));
    model_->Reset(folder);
    notRead_->clear();
    study_.Reset();
    UpdateSummaryNow();
    loadDone_ = 0;
    loadTotal_ = 0;
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->show();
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
                          QString::fromStdString(failure.Message));
    }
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
    UpdateSummaryNow();
    EnableCommands();
    statusBar()->showMessage(
        cancelled ? tr("Reading cancelled: %1 of %2 records tried").arg(loadDone_).arg(loadTotal_)
                  : QString());
}

void TGroupWindow::UpdateTitle() {
    if (loader_->Running()) {
        setWindowTitle(
            tr("Group: %1 — reading %2 of %3").arg(folderName_).arg(loadDone_).arg(loadTotal_));
    } else {
        setWindowTitle(tr("Group: %1 — n = %2").arg(folderName_).arg(model_->rowCount()));
    }
}

void TGroupWindow::ApplyDateRange() {
    if (dateRange_->isChecked()) {
        filter_->SetDateRange(dateFrom_->date(), dateTo_->date());
    } else {
        filter_->SetDateRange({}, {});
    }
}

void TGroupWindow::ScheduleSummary() {
    // Not restarted while it runs: a long reading still updates the figures.
    if (!summaryTimer_->isActive()) {
        summaryTimer_->start();
    }
}

void TGroupWindow::UpdateSummaryNow() {
    summaryTimer_->stop();
    shown_ = analysis::TScoreStatistics();
    shownCodes_.clear();
    const std::vector<int> rows = filter_->ShownRows();
    for (const int row : rows) {
        const analysis::TRespondent& record = model_->Record(row);
        shown_.Add(record.Profile);
        if (std::string code = analysis::MatchingCode(record.Id.Code); !code.empty()) {
            ++shownCodes_[std::move(code)];
        }
    }
    shownMeans_ = shown_.Means();
    if (View() == TView::Group) {
        statistics_->SetTable(analysis::SummaryTable(shown_));
        ShowCurrentRow();
    }
    UpdateHistories(rows);
    EnableCommands();
}

void TGroupWindow::ShowCurrentRow() {
    if (View() != TView::Group) {
        return;
    }
    const QString foot = profile::GroupFootLine(shown_.Count());
    const QModelIndex current = filter_->mapToSource(table_->currentIndex());
    if (!current.isValid()) {
        charts_->ShowMean(shownMeans_, foot);
        return;
    }
    const analysis::TRespondent& r = model_->Record(current.row());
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
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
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
    CancelLoading();
    CloseHistories();
    QMainWindow::closeEvent(event);
}

std::vector<analysis::TRespondent> TGroupWindow::ChosenRecords() const {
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

// Each step of a study is told in the status bar, which a screen reader
// speaks, as well as shown in the study line.
void TGroupWindow::SetAsA() {
    study_.SetA(ChosenRecords());
    EnableCommands();
    statusBar()->showMessage(tr("Group A: %1 records").arg(study_.SizeA()));
}

void TGroupWindow::SetAsB() {
    study_.SetB(ChosenRecords());
    EnableCommands();
    statusBar()->showMessage(tr("Group B: %1 records").arg(study_.SizeB()));
}

void TGroupWindow::UseAsReference() {
    if (!useAsReference_) {
        return;
    }
    const QString filter = filterText_->text().trimmed();
    const QString name =
        filter.isEmpty() ? folderName_ : folderName_ + QStringLiteral(" [") + filter + ']';
    useAsReference_(name, folder_, filter_->ShownRecords());
    statusBar()->showMessage(
        tr("Reference group %1, n = %2").arg(name, QString::number(filter_->rowCount())));
}

void TGroupWindow::Compare() {
    if (!study_.CanCompare()) {
        throw std::runtime_error(
            tr("Set groups A and B first: each needs at least one record").toStdString());
    }
    if (const analysis::TRespondent* shared = study_.SharedRecord()) {
        throw std::runtime_error(
            tr("%1 is in both groups A and B: a record can be in one of them only")
                .arg(ui::PathText(shared->File))
                .toStdString());
    }
    study_.Compare();
    statistics_->SetTable(analysis::CompareTable(study_.Compared()));
    charts_->ShowComparison(
        study_.Means().first, QStringLiteral("A"), study_.Means().second, QStringLiteral("B"),
        QStringLiteral("A: n = %1, B: n = %2").arg(study_.SizeA()).arg(study_.SizeB()));
    EnableCommands();
    statusBar()->showMessage(tr("Groups A (%1 records) and B (%2 records) compared")
                                 .arg(study_.SizeA())
                                 .arg(study_.SizeB()));
}

void TGroupWindow::OpenRetestFolder(const std::string& folder) {
    study_.StartRetest(filter_->ShownRecords(), folder);
    retestNotReadFrom_ = notRead_->count();
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->show();
    retestLoader_->Start(folder);
    EnableCommands();
}

void TGroupWindow::RetestBatch(TLoadBatch&& batch) {
    study_.AddToSecondSession(std::move(batch.Records));
    AddNotRead(batch.Failures);
    progress_->setRange(0, static_cast<int>(batch.Total));
    progress_->setValue(static_cast<int>(batch.Done));
}

void TGroupWindow::RetestDone(bool cancelled) {
    if (!loader_->Running()) { // a new folder's reading keeps its progress shown
        progress_->hide();
        cancel_->hide();
    }
    if (!study_.RetestPending()) { // a new folder was opened meanwhile
        EnableCommands();
        return;
    }
    if (cancelled) {
        // The window stays as it was before this Retest…: its figures, its
        // names and its list of files not read.
        study_.CancelRetest();
        while (notRead_->count() > retestNotReadFrom_) {
            delete notRead_->takeItem(notRead_->count() - 1);
        }
        AddNotRead({});
        EnableCommands();
        return;
    }
    study_.FinishRetest();
    statistics_->SetTable(analysis::RetestTable(study_.Retested()));
    charts_->ShowComparison(study_.Means().first, QStringLiteral("1"), study_.Means().second,
                            QStringLiteral("2"),
                            QStringLiteral("n = %1").arg(study_.Pairing().Pairs.size()));
    EnableCommands();
    statusBar()->showMessage(
        tr("Two sessions compared: %1 pairs by code").arg(study_.Pairing().Pairs.size()));
}

void TGroupWindow::ShowGroupView() {
    study_.ShowGroup();
    UpdateSummaryNow();
}

void TGroupWindow::EnableCommands() {
    const bool reading = Loading();
    const bool rows = filter_->rowCount() > 0;
    actSetA_->setEnabled(!reading && rows);
    actSetB_->setEnabled(!reading && rows);
    actUseAsReference_->setEnabled(!reading && rows && useAsReference_);
    actCompare_->setEnabled(!reading && study_.CanCompare());
    actRetest_->setEnabled(!reading && rows);
    actGroupView_->setEnabled(View() != TView::Group);
    actExport_->setEnabled(!reading && rows);
    actPdf_->setEnabled(!reading && (rows || View() != TView::Group));
    actHistory_->setEnabled(!reading && !HistoryCode().empty());
    QString line = tr("A: %1 records, B: %2 records").arg(study_.SizeA()).arg(study_.SizeB());
    if (View() == TView::Retest) {
        line += QStringLiteral("   ") +
                tr("Retest with %1: %2 pairs by code, %3 records unpaired, %4 codes duplicated")
                    .arg(ui::PathText(study_.RetestFolder()))
                    .arg(study_.Pairing().Pairs.size())
                    .arg(study_.Pairing().Unpaired.size())
                    .arg(study_.Pairing().Duplicates.size());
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
    return found != shownCodes_.end() && found->second >= 2 ? code : std::string();
}

THistoryWindow* TGroupWindow::OpenHistory() {
    UpdateSummaryNow(); // the rows shown as they are now, not as the figures last saw them
    const std::string code = HistoryCode();
    if (code.empty()) {
        throw std::runtime_error(tr("The current row's code is not on two or more of the rows "
                                    "shown: there is no history to show")
                                     .toStdString());
    }
    QPointer<THistoryWindow>& window = histories_[code];
    // A window closed goes at the next turn of the event loop: a new one takes its place.
    if (window == nullptr || !window->isVisible()) {
        window = new THistoryWindow(code, folder_, this);
        window->SetCodesOnly(actCodesOnly_->isChecked());
        UpdateHistories(filter_->ShownRows());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TGroupWindow::UpdateHistories(const std::vector<int>& rows) {
    std::erase_if(histories_, [](const auto& item) { return item.second == nullptr; });
    if (histories_.empty()) {
        return;
    }
    struct TFound {
        std::vector<analysis::TRespondent> Records;
        std::vector<QString> Files;
    };
    std::map<std::string, TFound> found;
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
    histories_.clear();
}

// An empty table would replace an earlier file for nothing: refused.
void TGroupWindow::RefuseNoRows() const {
    if (filter_->rowCount() == 0) {
        throw std::runtime_error(tr("No rows are shown: there is nothing to export").toStdString());
    }
}

// A page without a record or a pair would replace an earlier file for
// nothing: refused, saying why.
void TGroupWindow::RefuseEmptyPage() {
    QString reason;
    if (View() == TView::Compare) {
        const analysis::TGroupComparison& first = study_.Compared().Scores.front();
        if (first.NA == 0 || first.NB == 0) {
            reason = tr("Group A or B has no records: there is no page to write");
        }
    } else if (View() == TView::Retest) {
        if (study_.Pairing().Pairs.empty()) {
            reason = tr("The retest paired no records by code: there is no page to write");
        }
    } else {
        UpdateSummaryNow();
        if (shown_.Count() == 0) {
            reason = tr("No rows are shown: there is no page to write");
        }
    }
    if (!reason.isEmpty()) {
        throw std::runtime_error(reason.toStdString());
    }
}

void TGroupWindow::ExportRows(const std::string& path, tables::TTableFormat format) {
    RefuseNoRows();
    const std::vector<analysis::TRespondent> records = filter_->ShownRecords();
    ExportRecords(path, format, records, actCodesOnly_->isChecked());
    statusBar()->showMessage(tr("Wrote %1").arg(ui::PathText(path)));
}

void TGroupWindow::WritePdf(const std::string& path) {
    RefuseEmptyPage();
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray bytes;
    if (View() == TView::Compare) {
        bytes = report::RenderComparePdf(
            {QStringLiteral("A"), QStringLiteral("B"), &study_.Compared(), now});
    } else if (View() == TView::Retest) {
        bytes = report::RenderRetestPdf({folderName_, FolderName(study_.RetestFolder()),
                                         &study_.Retested(), now, &study_.Pairing()});
    } else {
        bytes = report::RenderGroupPdf(
            {&shown_, tr("Group: %1 — n = %2").arg(folderName_).arg(shown_.Count()), now});
    }
    WriteGroupFile({path, std::nullopt, {}, bytes});
    statusBar()->showMessage(tr("Wrote %1").arg(ui::PathText(path)));
}

void TGroupWindow::AskExport() {
    RefuseNoRows();
    const QStringList filters = {tr("CSV table (*.csv)"), tr("Excel workbook (*.xlsx)"),
                                 tr("SPSS data file (*.sav)")};
    QString chosen = filters.front();
    QString path =
        QFileDialog::getSaveFileName(this, tr("Export the rows shown"),
                                     ui::DialogStartFolder(folder_) + QStringLiteral("/scores.csv"),
                                     filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) {
        return;
    }
    const TExportTarget target =
        ExportTarget(path, tables::kTableFormats[static_cast<std::size_t>(
                               std::max<qsizetype>(0, filters.indexOf(chosen)))]);
    ExportRows(ui::PathBytes(target.Path), target.Format);
}

void TGroupWindow::AskPdf() {
    RefuseEmptyPage();
    const std::string_view stem = View() == TView::Compare  ? report::kCompareStem
                                  : View() == TView::Retest ? report::kRetestStem
                                                            : report::kGroupStem;
    const report::TOutputFolder folder(ui::PathBytes(ui::DialogStartFolder(folder_)));
    QString path = QFileDialog::getSaveFileName(
        this, tr("Write the page as PDF"), ui::PathText(folder.Pdf(stem)), tr("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    WritePdf(ui::PathBytes(path));
}

void TGroupWindow::AskRetestFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Retest: the folder of the second session"), ui::DialogStartFolder(folder_));
    if (!folder.isEmpty()) {
        OpenRetestFolder(ui::PathBytes(folder));
    }
}

} // namespace group
