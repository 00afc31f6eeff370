/*
 * Builds and fills a separate window with two per-sphere tables (gaps, d with its level, spread
 * and shape parts, and r) and a standing table (each score's value, z, T, PR and sten in a
 * reference group). Every cell is created once, showing a dash, and later only has its text and
 * tooltip replaced, so Show can be called any number of times; the constructor itself calls it
 * with empty content. Show fills the sphere tables, then the standing table only when a standing
 * and a record name are both given, then the note and the list of files not read.
 */
#include "app/FiguresWindow.h"

#include "analysis/ProfileFigures.h"
#include "analysis/ScoreNames.h"
#include "study/ReferenceGroup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace app {
namespace {

// The sphere tables' rows: the seven gaps, then these.
enum TSphereRow : int { srD = record::kScaleCount, srLevel, srSpread, srShape, srR, srCount };
// The standing table's columns.
enum TStandingColumn : int { scValue, scZ, scT, scPr, scSten, scCount };

// Shown in any cell without a value: before any record, for an undefined figure, and after
// clearing.
const QString kUndefined = QStringLiteral("—");

// Two decimals for reading; a value that rounds to zero shows no sign.
QString Rounded(double value) {
    // For example -0.004 formats as "-0.00" and is shown as "0.00", while -0.006 stays "-0.01".
    const QString text = QString::number(value, 'f', 2);
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}

// Up to 16 significant digits, used as tooltip text: 0.1234567 shows as "0.12" with "0.1234567" in
// its tooltip.
QString Exact(double value) {
    return QString::number(value, 'g', 16);
}

// A whole number as it is, any other rounded.
QString Number(double value) {
    // For example 3.0 gives "3" and 2.5 gives "2.50"; the 1e9 bound keeps the cast to long long in
    // range, so larger whole values go through Rounded instead.
    return value == std::round(value) && std::abs(value) < 1e9
               ? QString::number(static_cast<long long>(value))
               : Rounded(value);
}

// Every cell gets its item here, because SetCell and ClearCells only change existing items and
// never create them.
QTableWidget* NewTable(int rows, int columns, const QString& accessibleName, QWidget* parent) {
    auto* table = new QTableWidget(rows, columns, parent);
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    // FitRows multiplies this row height by the row count to size the sphere tables.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QTableWidgetItem(kUndefined);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, column, item);
        }
    }
    return table;
}

// The header text stays short while the tooltip carries the full definition.
void SetHeader(QTableWidget& table, Qt::Orientation orientation, int section, const QString& text,
               const QString& tip) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(tip);
    if (orientation == Qt::Horizontal) {
        table.setHorizontalHeaderItem(section, item);
    } else {
        table.setVerticalHeaderItem(section, item);
    }
}

// The text shown, and the exact value in the tooltip when it was rounded.
void SetCell(QTableWidget& table, int row, int column, const QString& text,
             const QString& exact = {}) {
    // Relies on NewTable having placed an item in this cell.
    QTableWidgetItem* item = table.item(row, column);
    item->setText(text);
    // The tooltip is dropped when it would repeat the text: 0.5 shows "0.50" with tooltip "0.5",
    // while a dash passed without an exact value gets none.
    item->setToolTip(exact == text ? QString() : exact);
}

void SetCell(QTableWidget& table, int row, int column, const std::optional<double>& value) {
    // An empty optional shows a dash with no tooltip.
    if (value) {
        SetCell(table, row, column, Rounded(*value), Exact(*value));
    } else {
        SetCell(table, row, column, kUndefined);
    }
}

void ClearCells(QTableWidget& table) {
    // Resets tooltips as well as text, so no exact value from an earlier record lingers.
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            SetCell(table, row, column, kUndefined);
        }
    }
}

// Every row shows without scrolling.
void FitRows(QTableWidget& table) {
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height is the header's height, plus each row at the default section size, plus the
    // frame at top and bottom; it assumes rows keep that default size.
    table.setFixedHeight(table.horizontalHeader()->sizeHint().height() +
                         table.rowCount() * table.verticalHeader()->defaultSectionSize() +
                         2 * table.frameWidth());
}

} // namespace

TFiguresWindow::TFiguresWindow(TStep step, QWidget* parent)
    : QWidget(parent, Qt::Window), step_(std::move(step)) {
    setObjectName("FiguresWindow");
    setWindowTitle(tr("Figures"));
    // Sphere 0 is the general life sphere and 1 the work/study sphere; both tables must exist
    // before the layout and tab order below use them.
    CreateSphereTable(0);
    CreateSphereTable(1);
    CreateStandingTable();

    note_ = new QLabel(this);
    note_->setObjectName("ReferenceNote");
    note_->setAccessibleName(tr("Reference group note"));
    // Plain text, so a group name is never taken as markup.
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notReadTitle_ = new QLabel(this);
    notRead_ = new QListWidget(this);
    notRead_->setObjectName("ReferenceNotRead");
    notRead_->setAccessibleName(tr("Files of the reference group not read"));
    // At most five text lines tall; a longer list scrolls.
    notRead_->setMaximumHeight(notRead_->fontMetrics().height() * 5);

    auto* spheres = new QHBoxLayout;
    spheres->addWidget(spheres_[0]);
    spheres->addWidget(spheres_[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(spheres);
    layout->addWidget(note_);
    // Stretch factor 1: the standing table takes the spare height, while the sphere tables keep
    // the fixed height from FitRows.
    layout->addWidget(standing_, 1);
    layout->addWidget(notReadTitle_);
    layout->addWidget(notRead_);
    layout->addStretch(0);
    // Tab goes from the left sphere table to the right one, then the standing table, then the
    // list, matching their order on screen.
    setTabOrder(spheres_[0], spheres_[1]);
    setTabOrder(spheres_[1], standing_);
    setTabOrder(standing_, notRead_);
    CreateCommands();
    resize(620, 900);
    // With empty content every cell shows a dash, the standing table and the not-read list are
    // hidden, and the note says no group is chosen.
    Show({});
}

void TFiguresWindow::CreateSphereTable(std::size_t sphere) {
    const bool general = sphere == 0;
    // One column; rows follow TSphereRow: the scale gaps first, then d, level, spread, shape and
    // r.
    QTableWidget* table = NewTable(srCount, 1,
                                   general ? tr("Figures of the general life sphere")
                                           : tr("Figures of the work/study sphere"),
                                   this);
    table->setObjectName(general ? "FiguresGeneral" : "FiguresWork");
    SetHeader(*table, Qt::Horizontal, 0, general ? tr("General life") : tr("Work/study"),
              general ? tr("The general life sphere: real and ideal profiles")
                      : tr("The work/study sphere: real and ideal profiles"));
    for (int k = 0; k < record::kScaleCount; ++k) {
        const QString scale =
            QString::fromUtf8(record::ScaleLabelsUtf8()[static_cast<std::size_t>(k)]);
        SetHeader(*table, Qt::Vertical, k, tr("%1: real − ideal").arg(scale.trimmed()),
                  tr("The real score less the ideal score of scale %1").arg(scale.trimmed()));
    }
    SetHeader(*table, Qt::Vertical, srD, tr("d"),
              tr("Cronbach and Gleser's distance between the real and the ideal profile: "
                 "√Σ(real − ideal)²"));
    SetHeader(*table, Qt::Vertical, srLevel, tr("level"),
              tr("The part of d² due to the means: k (M real − M ideal)², k = 7"));
    SetHeader(*table, Qt::Vertical, srSpread, tr("spread"),
              tr("The part of d² due to the spreads: k (S real − S ideal)², S with divisor k"));
    SetHeader(*table, Qt::Vertical, srShape, tr("shape"),
              tr("The part of d² due to the shapes: 2k S ideal S real (1 − r)"));
    SetHeader(*table, Qt::Vertical, srR, tr("r"),
              tr("Pearson's r of the seven ideal and real scores; — when either profile is flat"));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FitRows(*table);
    spheres_[sphere] = table;
}

void TFiguresWindow::CreateStandingTable() {
    standing_ =
        NewTable(record::kProfileSize, scCount, tr("Standing in the reference group"), this);
    standing_->setObjectName("FiguresStanding");
    SetHeader(*standing_, Qt::Horizontal, scValue, tr("value"), tr("The respondent's score"));
    SetHeader(*standing_, Qt::Horizontal, scZ, tr("z"),
              tr("(value − the group's mean) / the group's sd"));
    SetHeader(*standing_, Qt::Horizontal, scT, tr("T"), tr("Linear T: 50 + 10 z"));
    SetHeader(*standing_, Qt::Horizontal, scPr, tr("PR"),
              tr("Percentile rank: 100 (below + equal / 2) / n"));
    SetHeader(*standing_, Qt::Horizontal, scSten, tr("sten"), tr("min(10, max(1, ⌊2 z + 6⌋))"));
    for (std::size_t i = 0; i < record::kProfileSize; ++i) {
        SetHeader(*standing_, Qt::Vertical, static_cast<int>(i),
                  QString::fromStdString(analysis::ScoreShortLabels()[i]),
                  QString::fromStdString(analysis::ScoreLabels()[i]));
    }
    standing_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void TFiguresWindow::CreateCommands() {
    auto* close = new QAction(this);
    close->setObjectName("actFiguresClose");
    // Escape or Ctrl+W closes this window; the action is added to the window, so the keys work
    // while it has focus.
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    // The next and the previous record of the main window's folder, from here too.
    const auto addStep = [this](const char* name, Qt::Key key, int step) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        connect(action, &QAction::triggered, this, [this, step] {
            // An empty step callback makes these shortcuts do nothing.
            if (step_) {
                step_(step);
            }
        });
        addAction(action);
    };
    addStep("actFiguresNext", Qt::Key_PageDown, 1);
    addStep("actFiguresPrevious", Qt::Key_PageUp, -1);
}

void TFiguresWindow::Show(const TFiguresContent& content) {
    setWindowTitle(content.Record.isEmpty() ? tr("Figures")
                                            : tr("Figures: %1").arg(content.Record));
    ShowSphere(0, content);
    ShowSphere(1, content);
    // Standing needs both a computed standing and a named record; otherwise its cells are cleared
    // as well as hidden, so showing it again later never reveals old values.
    const bool standing = content.Standing.has_value() && !content.Record.isEmpty();
    if (standing) {
        ShowStanding(*content.Standing);
    } else {
        ClearCells(*standing_);
    }
    standing_->setVisible(standing);
    ShowNote(content);
    // Cleared first, because each Show replaces the whole list.
    notRead_->clear();
    notRead_->addItems(content.NotRead);
    notReadTitle_->setText(
        tr("Files of the reference group not read: %1").arg(content.NotRead.size()));
    notReadTitle_->setVisible(!content.NotRead.isEmpty());
    notRead_->setVisible(!content.NotRead.isEmpty());
}

void TFiguresWindow::ShowSphere(std::size_t sphere, const TFiguresContent& content) {
    QTableWidget& table = *spheres_[sphere];
    // With no record named, the profile is not read at all.
    if (content.Record.isEmpty()) {
        ClearCells(table);
        return;
    }
    // The result of FiguresOf is indexed by sphere and only this sphere's figures are kept, so
    // each Show calls it once per sphere.
    const analysis::TSphereFigures figures = analysis::FiguresOf(content.Profile)[sphere];
    for (int k = 0; k < record::kScaleCount; ++k) {
        // Gaps go through QString::number, without the two-decimal rounding and exact tooltip used
        // for the figures below.
        SetCell(table, k, 0, QString::number(figures.Gap[static_cast<std::size_t>(k)]));
    }
    // These figures are optional: an undefined one, such as r when either profile is flat, shows a
    // dash.
    SetCell(table, srD, 0, figures.D);
    SetCell(table, srLevel, 0, figures.Level);
    SetCell(table, srSpread, 0, figures.Spread);
    SetCell(table, srShape, 0, figures.Shape);
    SetCell(table, srR, 0, figures.R);
}

void TFiguresWindow::ShowStanding(const analysis::TStanding& standing) {
    // Row i shows score i; standing must have no more entries than the table's rows, since SetCell
    // needs an existing item.
    for (std::size_t i = 0; i < standing.size(); ++i) {
        const analysis::TScoreStanding& s = standing[i];
        const int row = static_cast<int>(i);
        // The value goes through Number, so a whole score shows without decimals.
        SetCell(*standing_, row, scValue, Number(s.Value), Exact(s.Value));
        SetCell(*standing_, row, scZ, s.Z);
        SetCell(*standing_, row, scT, s.T);
        SetCell(*standing_, row, scPr, s.Pr);
        SetCell(*standing_, row, scSten, s.Sten ? QString::number(*s.Sten) : kUndefined);
    }
}

void TFiguresWindow::ShowNote(const TFiguresContent& content) {
    QString note;
    // The checks run in order: no group chosen takes precedence over reading, and only a group
    // that has been read shows its name with n.
    if (!content.ReferenceChosen) {
        note = tr("No reference group is chosen");
    } else if (content.ReferenceReading) {
        note = tr("Reading the reference group %1…").arg(content.ReferenceName);
    } else {
        note = tr("local group: %1, n = %2 — not norms")
                   .arg(content.ReferenceName, QString::number(content.ReferenceCount));
        // A group below kSmallReferenceGroup members is still shown, only flagged.
        if (content.ReferenceCount < study::kSmallReferenceGroup) {
            note += tr(", a small group");
        }
    }
    note_->setText(note);
}

QString TFiguresWindow::Note() const {
    // Gives back the note exactly as displayed.
    return note_->text();
}

QStringList TFiguresWindow::NotReadLines() const {
    QStringList lines;
    // Collects the list's lines in display order.
    for (int i = 0; i < notRead_->count(); ++i) {
        lines << notRead_->item(i)->text();
    }
    return lines;
}

} // namespace app
