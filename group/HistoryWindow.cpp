// The history window's layout, what it shows of the sessions of its code, the
// page it writes, and the reliability table kept in the program's settings.
#include "group/HistoryWindow.h"

#include "analysis/ScoreNames.h"
#include "analysis/Tables.h"
#include "chart/Chart.h"
#include "group/GroupExport.h"
#include "profile/HistoryModels.h"
#include "report/OutputFolder.h"
#include "report/StudyPages.h"
#include "ui/DesktopConventions.h"
#include "ui/ErrorBox.h"
#include "ui/Folders.h"
#include "ui/PathText.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace group {
namespace {

// Settings group holding each score's pair under the keys "<column name>/sd" and "<column
// name>/rxx". Because the key comes from analysis::ScoreColumnNames(), renaming a column loses the
// value saved under its old name.
const QString kReliabilityGroup = QStringLiteral("HistoryReliability");

// The least size at which a small chart's title, points and dates still read.
constexpr QSize kChartMinimum(220, 140);
// GridCell derives its rows from this column count, so changing it reflows every chart and the
// splitter's starting sizes stay as they are.
constexpr int kChartColumns = 4;

// The change table's columns; the RCI column only while a reliability is set.
enum TChangeColumn : int { ccScore, ccFirst, ccLast, ccChange, ccRci };

// The page says where the SD and r_xx came from; the page is Russian in every
// language of the window.
const char* const kReliabilitySource = "SD и r_xx введены пользователем (Надёжность…)";

// The grid cell of chart `chart`: each sphere's scales start a row of their
// own, the emotional scores take the last row.
std::pair<int, int> GridCell(int chart) {
    constexpr int scales = record::kScaleCount;
    // Ceiling division, so a sphere's last row may be part-filled. Were kScaleCount 10, this gives
    // (10 + 3) / 4 = 3 rows per sphere, and chart 10 (the second sphere's first) goes to row 3,
    // column 0.
    constexpr int rowsPerSphere = (scales + kChartColumns - 1) / kChartColumns;
    if (chart < scales) {
        // First sphere: chart 5 lands at row 1, column 1.
        return {chart / kChartColumns, chart % kChartColumns};
    }
    if (chart < 2 * scales) {
        const int k = chart - scales;
        // Second sphere: the same layout, shifted down by the first sphere's rows.
        return {rowsPerSphere + k / kChartColumns, k % kChartColumns};
    }
    // Charts past both spheres take the row after them. The column counts on from 0 without
    // wrapping, so all of these charts share that one row.
    return {2 * rowsPerSphere, chart - 2 * scales};
}

// True when at least one score has an SD and r_xx. This decides whether the RCI column, the page's
// reliability table and its source line appear.
bool AnySet(const analysis::TReliabilities& reliabilities) {
    return std::any_of(reliabilities.begin(), reliabilities.end(),
                       [](const auto& r) { return r.has_value(); });
}

// The row name in the dialog and the name in its error messages: the short label, then the column
// name in parentheses.
QString ScoreName(std::size_t score) {
    return QString::fromStdString(analysis::ScoreShortLabels()[score] + " (" +
                                  analysis::ScoreColumnNames()[score] + ")");
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cell can be selected but not edited. The dialog's SD and r_xx
    // cells are plain items and stay editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* NumberItem(const QString& text) {
    QTableWidgetItem* item = ReadOnlyItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

analysis::TReliabilities LoadReliabilities() {
    QSettings settings = ui::ProgramSettings();
    settings.beginGroup(kReliabilityGroup);
    analysis::TReliabilities reliabilities;
    // Walks the fixed-size TReliabilities array, one slot per score in column-name order.
    for (std::size_t i = 0; i < reliabilities.size(); ++i) {
        const QString key = QString::fromStdString(analysis::ScoreColumnNames()[i]);
        bool sdRead = false;
        bool rxxRead = false;
        const analysis::TReliability value{
            settings.value(key + QStringLiteral("/sd")).toDouble(&sdRead),
            settings.value(key + QStringLiteral("/rxx")).toDouble(&rxxRead)};
        // A value edited by hand into one that cannot judge a change counts as none.
        if (sdRead && rxxRead && analysis::ReliabilityProblem(value).empty()) {
            reliabilities[i] = value;
        }
    }
    return reliabilities;
}

void SaveReliabilities(const analysis::TReliabilities& reliabilities) {
    QSettings settings = ui::ProgramSettings();
    // The group is cleared first because the loop below writes only the set scores. Without this,
    // a score emptied in the dialog would come back on the next load.
    settings.remove(kReliabilityGroup);
    settings.beginGroup(kReliabilityGroup);
    for (std::size_t i = 0; i < reliabilities.size(); ++i) {
        if (reliabilities[i]) {
            const QString key = QString::fromStdString(analysis::ScoreColumnNames()[i]);
            settings.setValue(key + QStringLiteral("/sd"), reliabilities[i]->Sd);
            settings.setValue(key + QStringLiteral("/rxx"), reliabilities[i]->Rxx);
        }
    }
    settings.endGroup();
    // Writes to storage now, so a window opened next reads the new table.
    settings.sync();
}

TReliabilityDialog::TReliabilityDialog(const analysis::TReliabilities& current, QWidget* parent)
    : QDialog(parent), reliabilities_(current) {
    setObjectName("ReliabilityDialog");
    setWindowTitle(tr("Reliability of the scores"));
    resize(520, 720);
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        tr("Each score's SD and reliability r_xx for the reliable change index (RCI): a change "
           "is reliable where |RCI| > 1.96. Leave both empty for a score without them. The "
           "program has no values of its own, since none are published for this questionnaire: "
           "give those of a study you trust or of your own data."),
        this);
    about->setWordWrap(true);
    layout->addWidget(about);

    // Row index equals score index; Read walks the same rows.
    table_ = new QTableWidget(record::kProfileSize, 3, this);
    table_->setObjectName("ReliabilityTable");
    table_->setAccessibleName(tr("SD and r_xx of the scores"));
    table_->setHorizontalHeaderLabels({tr("Score"), tr("SD"), tr("r_xx")});
    table_->verticalHeader()->hide();
    // Tab leaves the table for the buttons instead of stepping through its cells.
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int row = 0; row < record::kProfileSize; ++row) {
        const auto score = static_cast<std::size_t>(row);
        QTableWidgetItem* name = ReadOnlyItem(ScoreName(score));
        name->setToolTip(QString::fromStdString(analysis::ScoreLabels()[score]));
        table_->setItem(row, 0, name);
        const std::optional<analysis::TReliability>& value = current[score];
        table_->setItem(row, 1,
                        new QTableWidgetItem(value ? QString::number(value->Sd) : QString()));
        table_->setItem(row, 2,
                        new QTableWidgetItem(value ? QString::number(value->Rxx) : QString()));
    }
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("ReliabilityButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    table_->setFocus();
    // The cursor starts on the first SD cell, ready for typing.
    table_->setCurrentCell(0, 1);
}

// Rows are checked in order and the first fault throws, so only one row is reported at a time. The
// result starts all unset, and reliabilities_ is not touched here.
analysis::TReliabilities TReliabilityDialog::Read() {
    analysis::TReliabilities read;
    const auto refuse = [this](int row, int column, const QString& message) {
        // The cell is made current before the throw, so the user lands on the value at fault.
        table_->setCurrentCell(row, column);
        throw std::runtime_error(message.toStdString());
    };
    for (int row = 0; row < record::kProfileSize; ++row) {
        const QString name = ScoreName(static_cast<std::size_t>(row));
        std::array<QString, 2> texts;
        std::array<double, 2> values{};
        for (int k = 0; k < 2; ++k) {
            const QTableWidgetItem* item = table_->item(row, k + 1);
            QString& text = texts[static_cast<std::size_t>(k)];
            // A row with no item counts as an empty cell.
            text = item != nullptr ? item->text().trimmed() : QString();
            // An empty cell passes the number check. Whether it may stay empty is decided below,
            // together with its partner.
            bool ok = text.isEmpty();
            if (!ok) {
                // A decimal comma reads as the point.
                values[static_cast<std::size_t>(k)] = QLocale::c().toDouble(
                    QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
            }
            if (!ok) {
                refuse(row, k + 1,
                       tr("%1: %2 \"%3\" is not a number")
                           .arg(name, k == 0 ? tr("SD") : tr("r_xx"), text));
            }
        }
        // Both empty: the score stays unset.
        if (texts[0].isEmpty() && texts[1].isEmpty()) {
            continue;
        }
        if (texts[0].isEmpty() || texts[1].isEmpty()) {
            // The cursor goes to the empty one. An SD with no r_xx puts it on column 2.
            refuse(row, texts[0].isEmpty() ? 1 : 2,
                   tr("%1: give both SD and r_xx, or leave both empty").arg(name));
        }
        // Each value judged alone, the other one given a value that passes, so
        // that the message names the one at fault.
        const analysis::TReliability value{values[0], values[1]};
        // SD is checked before r_xx, so when both are wrong the message and cursor name the SD.
        if (!analysis::ReliabilityProblem({value.Sd, 0.0}).empty()) {
            refuse(row, 1, tr("%1: SD must be a number above 0").arg(name));
        }
        if (!analysis::ReliabilityProblem({1.0, value.Rxx}).empty()) {
            refuse(row, 2, tr("%1: r_xx must be at least 0 and below 1").arg(name));
        }
        // Stored only once both checks have passed.
        read[static_cast<std::size_t>(row)] = value;
    }
    return read;
}

void TReliabilityDialog::accept() {
    // A value refused leaves the dialog open on its cell, with a box saying why.
    ui::RunHandler([this] {
        // Read runs first. If it throws, neither the assignment nor QDialog::accept happens, so
        // reliabilities_ keeps its previous values.
        reliabilities_ = Read();
        QDialog::accept();
    });
}

THistoryWindow::THistoryWindow(std::string code, std::string folder, QWidget* parent)
    : QMainWindow(parent, Qt::Window), code_(std::move(code)), folder_(std::move(folder)),
      reliabilities_(LoadReliabilities()) {
    setObjectName("HistoryWindow");
    // Qt deletes the window when it closes, so nothing may keep its pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("History — %1").arg(QString::fromStdString(code_)));
    // As large as the charts want, within the screen's free area.
    QSize size(1100, 960);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a 1280×720 free area, 90% is 1152×648, and boundedTo gives 1100×648.
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(size);

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    header_ = new QLabel(centre);
    header_->setObjectName("HistoryHeader");
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(header_);
    notes_ = new QLabel(centre);
    notes_->setObjectName("HistoryNotes");
    notes_->setWordWrap(true);
    layout->addWidget(notes_);

    // Page 0 is the history and page 1 is the "fewer" line. Replot picks one by index, so the
    // order of these two addWidget calls matters.
    pages_ = new QStackedWidget(centre);
    pages_->addWidget(CreateHistoryPage());
    fewer_ = new QLabel(pages_);
    fewer_->setObjectName("HistoryFewer");
    fewer_->setWordWrap(true);
    fewer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pages_->addWidget(fewer_);
    layout->addWidget(pages_, 1);

    // Must run before the button row below and before Replot, which enables pdf_ and puts the
    // buttons in the focus order.
    CreateCommands();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reliability_);
    buttons->addWidget(pdf_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    setCentralWidget(centre);
    ui::AnnounceStatusMessages(statusBar());
    // records_ is still empty here, so the window opens on the "fewer" page until SetRecords
    // brings rows.
    Replot();
}

QWidget* THistoryWindow::CreateHistoryPage() {
    // Needs pages_ to exist as parent. It also creates chartArea_ and chartGrid_, which ShowCharts
    // fills.
    auto* splitter = new QSplitter(Qt::Vertical, pages_);
    splitter->setObjectName("HistorySplitter");
    auto* scroll = new QScrollArea(splitter);
    scroll->setObjectName("HistoryChartArea");
    scroll->setWidgetResizable(true);
    // Tab goes to the charts themselves; the area scrolls to the one focused.
    scroll->setFocusPolicy(Qt::NoFocus);
    chartArea_ = new QWidget(scroll);
    auto* chartLayout = new QVBoxLayout(chartArea_);
    auto* key = new QLabel(
        tr("Red: ideal, blue: real. Along the bottom: the sessions' test dates."), chartArea_);
    key->setObjectName("HistoryKey");
    chartLayout->addWidget(key);
    chartGrid_ = new QGridLayout;
    chartGrid_->setSpacing(2);
    chartLayout->addLayout(chartGrid_);
    chartLayout->addStretch(1);
    scroll->setWidget(chartArea_);

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    changes_ = new QTableWidget(bottom);
    changes_->setObjectName("HistoryChanges");
    changes_->setAccessibleName(tr("Change of each score from the first session to the last"));
    changes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    changes_->setTabKeyNavigation(false);
    changes_->verticalHeader()->hide();
    // Rows a little taller than one line of text.
    changes_->verticalHeader()->setDefaultSectionSize(changes_->fontMetrics().height() + 6);
    bottomLayout->addWidget(changes_);
    source_ = new QLabel(bottom);
    source_->setObjectName("HistoryReliabilitySource");
    source_->setWordWrap(true);
    bottomLayout->addWidget(source_);

    splitter->addWidget(scroll);
    splitter->addWidget(bottom);
    // The charts first: the table scrolls, a few rows at a time.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Worked through, this is 3·140·5/4 = 525 pixels for the charts against 140·5/4 = 175 for the
    // table: three chart rows against one.
    splitter->setSizes({3 * kChartMinimum.height() * 5 / 4, kChartMinimum.height() * 5 / 4});
    return splitter;
}

void THistoryWindow::CreateCommands() {
    reliability_ = new QPushButton(tr("&Reliability…"), this);
    reliability_->setObjectName("HistoryReliability");
    reliability_->setToolTip(tr("Each score's SD and r_xx for the reliable change index"));
    connect(reliability_, &QPushButton::clicked, this,
            [this] { ui::RunHandler([this] { AskReliability(); }); });
    pdf_ = new QPushButton(tr("&PDF…"), this);
    pdf_->setObjectName("HistoryPdf");
    pdf_->setToolTip(tr("Write the history shown as a PDF page (Ctrl+Shift+P)"));
    connect(pdf_, &QPushButton::clicked, this, [this] { ui::RunHandler([this] { AskPdf(); }); });
    close_ = new QPushButton(tr("&Close"), this);
    close_->setObjectName("HistoryClose");
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    auto* pdfKey = new QAction(this);
    pdfKey->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(pdfKey, &QAction::triggered, this, [this] {
        // Replot disables pdf_ when fewer than two sessions are shown, so then the shortcut does
        // nothing.
        if (pdf_->isEnabled()) {
            pdf_->click();
        }
    });
    auto* closeKey = new QAction(this);
    // Escape and Ctrl+W both close, like the Close button.
    closeKey->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addActions({pdfKey, closeKey});
}

void THistoryWindow::SetRecords(std::vector<analysis::TRespondent> records,
                                std::vector<QString> files) {
    // Compares by file alone, including the count. Rows whose files match, in the same order,
    // count as unchanged even if their contents differ.
    const bool same = std::equal(records.begin(), records.end(), records_.begin(), records_.end(),
                                 [](const analysis::TRespondent& a,
                                    const analysis::TRespondent& b) { return a.File == b.File; });
    // Two empty lists are "same", yet this still replots, so a first call with no rows refreshes
    // the page. A skip also keeps the old files_.
    if (same && !records_.empty()) {
        return;
    }
    records_ = std::move(records);
    files_ = std::move(files);
    // Pads with empty names or cuts, giving one file per record for ShowNotes to index.
    files_.resize(records_.size());
    Replot();
}

void THistoryWindow::SetCodesOnly(bool codesOnly) {
    codesOnly_ = codesOnly;
    // Only the header depends on this flag; charts and table stay.
    ShowHeader();
}

void THistoryWindow::SetReliabilities(const analysis::TReliabilities& reliabilities) {
    reliabilities_ = reliabilities;
    // Only the change table and its source line use the reliabilities, so the charts are not
    // rebuilt.
    ShowChanges();
}

void THistoryWindow::Replot() {
    // Only the first history returned is shown. Each Show call below reads history_, so it is set
    // before them.
    const analysis::THistories histories = analysis::HistoriesOf(records_);
    history_.reset();
    if (!histories.Histories.empty()) {
        history_ = histories.Histories.front();
    }
    ShowHeader();
    ShowNotes(histories);
    ShowCharts();
    ShowChanges();
    fewer_->setText(tr("Fewer than two sessions of %1 are among the rows shown of the group: a "
                       "history needs two or more. Clear the filter or widen the date range "
                       "to see it again.")
                        .arg(QString::fromStdString(code_)));
    // With no history the "fewer" page shows and the PDF command is off.
    pages_->setCurrentIndex(history_ ? 0 : 1);
    pdf_->setEnabled(history_.has_value());
    // Comes last, after ShowCharts has made the new chart widgets.
    SetFocusOrder();
}

void THistoryWindow::ShowHeader() {
    QString text = tr("Code: %1").arg(QString::fromStdString(code_));
    // The name is hidden while codes only are shown, and when the history gives no name.
    if (history_ && !codesOnly_) {
        const std::string name = analysis::HistoryName(records_, *history_);
        if (!name.empty()) {
            text += QStringLiteral("   ") + tr("Name: %1").arg(QString::fromStdString(name));
        }
    }
    text += QStringLiteral("   ") +
            tr("Sessions shown: %1").arg(history_ ? history_->Sessions.size() : records_.size());
    header_->setText(text);
}

void THistoryWindow::ShowNotes(const analysis::THistories& histories) {
    // Joins file names as "A, B and C"; one file alone is just its name.
    const auto list = [this](const std::vector<std::size_t>& indexes) {
        QStringList files;
        for (const std::size_t i : indexes) {
            files << files_[i];
        }
        const QString last = files.takeLast();
        return files.isEmpty() ? last : files.join(QStringLiteral(", ")) + tr(" and ") + last;
    };
    QStringList lines;
    for (const analysis::THistoryNote& note : histories.Notes) {
        const QString files = list(note.Indexes);
        if (note.Kind == analysis::THistoryNote::TKind::SameDate) {
            lines << tr("%1 have the same test date (%2); ordered by file name")
                         .arg(files, QString::fromStdString(note.Tested));
        } else if (note.Indexes.size() == 1) {
            lines << tr("%1 has no test date that can be read; put last").arg(files);
        } else {
            lines << tr("%1 have no test date that can be read; put last, ordered by file name")
                         .arg(files);
        }
    }
    notes_->setText(lines.join(QLatin1Char('\n')));
    // Hidden when there are no notes, so no blank line takes space.
    notes_->setVisible(!lines.isEmpty());
}

// A chart's model takes its series once: new sessions get new charts.
void THistoryWindow::ShowCharts() {
    for (chart::TChart* old : charts_) {
        // Deleting a widget also takes it out of chartGrid_, leaving the grid free for the new
        // charts.
        delete old;
    }
    charts_.clear();
    if (!history_) {
        return;
    }
    std::vector<profile::THistorySession> sessions;
    sessions.reserve(history_->Sessions.size());
    for (const std::size_t i : history_->Sessions) {
        // Each session's label comes from its test date, in the order history_->Sessions gives.
        sessions.push_back({profile::SessionLabel(records_[i].Id.Tested), &records_[i].Profile});
    }
    for (int i = 0; i < profile::kHistoryChartCount; ++i) {
        auto* widget = new chart::TChart(chartArea_);
        widget->setObjectName(QStringLiteral("HistoryChart%1").arg(i));
        widget->setMinimumSize(kChartMinimum);
        // Chart i's scores and series are set here; its cell comes from GridCell(i).
        profile::ConfigureHistoryChart(widget->Model(), i, sessions);
        const auto [row, column] = GridCell(i);
        chartGrid_->addWidget(widget, row, column);
        charts_.push_back(widget);
    }
}

void THistoryWindow::ShowChanges() {
    // Decides the column count and the text of the source line together.
    const bool rci = AnySet(reliabilities_);
    if (rci) {
        source_->setText(
            tr("SD and r_xx of %1 of the 32 scores: entered by the user in Reliability…; a "
               "change is reliable where |RCI| > 1.96")
                .arg(std::count_if(reliabilities_.begin(), reliabilities_.end(),
                                   [](const auto& r) { return r.has_value(); })));
    } else {
        source_->setText(tr("No reliability is set: Reliability… takes a score's SD and r_xx, "
                            "and the table then shows the reliable change index (RCI)"));
    }
    // clear() also removes the header labels, hence they are set again below.
    changes_->clear();
    changes_->setColumnCount(rci ? ccRci + 1 : ccRci);
    changes_->setHorizontalHeaderLabels(
        {tr("Score"), tr("First"), tr("Last"), tr("Change"), tr("RCI")});
    if (!history_) {
        changes_->setRowCount(0);
        return;
    }
    // First, last, change and RCI of each score over the history's sessions.
    const analysis::THistoryChange change = analysis::ChangeOf(records_, *history_, reliabilities_);
    changes_->setRowCount(record::kProfileSize);
    for (int row = 0; row < record::kProfileSize; ++row) {
        const auto i = static_cast<std::size_t>(row);
        QTableWidgetItem* name =
            ReadOnlyItem(QString::fromStdString(analysis::ScoreShortLabels()[i]));
        name->setToolTip(QString::fromStdString(analysis::ScoreLabels()[i]));
        changes_->setItem(row, ccScore, name);
        changes_->setItem(row, ccFirst, NumberItem(QString::number(change.First[i])));
        changes_->setItem(row, ccLast, NumberItem(QString::number(change.Last[i])));
        changes_->setItem(row, ccChange, NumberItem(report::SignedChange(change.Change[i])));
        // The RCI cell stays empty for a score without an SD and r_xx.
        if (!rci || !change.Rci[i]) {
            continue;
        }
        const double value = *change.Rci[i];
        // Two decimals, so 2.314 shows as "2.31", with " (reliable)" added when IsReliableChange
        // holds.
        const QString number = QString::number(value, 'f', 2);
        // Marked in bold on a tint, and in words for those who hear the table.
        const bool reliable = analysis::IsReliableChange(value);
        QTableWidgetItem* item = NumberItem(reliable ? tr("%1 (reliable)").arg(number) : number);
        if (reliable) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            // Black on the tint, whatever the palette: 4.5:1 and more on
            // light and dark desktops alike.
            item->setBackground(QColor(255, 226, 140));
            item->setForeground(QColor(Qt::black));
            item->setToolTip(tr("A reliable change: |RCI| > 1.96"));
        }
        changes_->setItem(row, ccRci, item);
    }
    // Column widths follow the new texts, including the longer RCI cells.
    changes_->resizeColumnsToContents();
}

// Tab goes through the charts row by row, then the table and the buttons.
void THistoryWindow::SetFocusOrder() {
    // Charts in creation order, which GridCell places row by row.
    std::vector<QWidget*> order(charts_.begin(), charts_.end());
    order.insert(order.end(), {changes_, reliability_, pdf_, close_});
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Chains each widget to the next, so Tab follows the vector's order.
        setTabOrder(order[i - 1], order[i]);
    }
}

QString THistoryWindow::HeaderText() const {
    // The header as shown, after the last ShowHeader.
    return header_->text();
}

QString THistoryWindow::NotesText() const {
    return notes_->text();
}

QString THistoryWindow::ReliabilityText() const {
    return source_->text();
}

void THistoryWindow::RefuseNoHistory() const {
    // Called both before the file dialog opens and in WritePdf, so a direct WritePdf call is
    // refused the same way.
    if (!history_) {
        throw std::runtime_error(
            tr("Fewer than two sessions of %1 are shown: there is no page to write")
                .arg(QString::fromStdString(code_))
                .toStdString());
    }
}

void THistoryWindow::WritePdf(const std::string& path) {
    RefuseNoHistory();
    const bool rci = AnySet(reliabilities_);
    report::THistoryPage page;
    page.Records = records_;
    // Points into history_, which this call does not change while the page is rendered.
    page.History = &*history_;
    // With no score set, the page gets neither the table nor a source line.
    page.Reliabilities = rci ? &reliabilities_ : nullptr;
    page.ReliabilitySource = rci ? QString::fromUtf8(kReliabilitySource) : QString();
    page.CodesOnly = codesOnly_;
    page.Printed = QDateTime::currentDateTime();
    WriteGroupFile({path, std::nullopt, {}, report::RenderHistoryPdf(page)});
    // Reached only when rendering and writing did not throw.
    statusBar()->showMessage(tr("Wrote %1").arg(ui::PathText(path)));
}

void THistoryWindow::AskPdf() {
    RefuseNoHistory();
    // The dialog opens in the group's folder (as DialogStartFolder picks), on a file named from
    // the code.
    const report::TOutputFolder folder(ui::PathBytes(ui::DialogStartFolder(folder_)));
    const QString path = ui::AskPdfPath(this, tr("Write the history as PDF"),
                                        ui::PathText(folder.Pdf(report::CodeFileName(code_))));
    // An empty path means the user cancelled; nothing is written.
    if (!path.isEmpty()) {
        WritePdf(ui::PathBytes(path));
    }
}

void THistoryWindow::AskReliability() {
    // Opens on this window's table, which matches the saved one after any earlier save.
    TReliabilityDialog dialog(reliabilities_, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Saved before being applied, so windows opened later load the same table.
    SaveReliabilities(dialog.Reliabilities());
    // One table for every respondent: each history window open shows it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // topLevelWidgets includes this window, so it is updated by this loop too.
        if (auto* history = qobject_cast<THistoryWindow*>(window)) {
            history->SetReliabilities(dialog.Reliabilities());
        }
    }
}

} // namespace group
