/*
 * Shows a study::TReadingTable in the figures pane. SetReading replaces the table and builds the
 * header texts once: a Score column first, then one header per reading column. So every view
 * column after the first shows cell i − 1 of its row, and data and headerData only read what was
 * stored.
 */
#include "group/GroupTables.h"

#include "analysis/ScoreNames.h"

#include <QFont>
#include <QLocale>

namespace group {

QString TStatisticsModel::Header(study::TReadingColumn column, std::size_t holmScores) {
    using TColumn = study::TReadingColumn;
    // With Holm's adjustment over 32 scores, a Welch column is headed "p Welch (Holm over 32)".
    const auto p = [holmScores](const QString& test) {
        return tr("p %1 (Holm over %2)").arg(test).arg(holmScores);
    };
    switch (column) {
    case TColumn::N:
        return QStringLiteral("n");
    case TColumn::Mean:
        return tr("Mean");
    case TColumn::Sd:
        return tr("SD");
    case TColumn::Min:
        return tr("Min");
    case TColumn::Median:
        return tr("Median");
    case TColumn::Max:
        return tr("Max");
    case TColumn::MeanA:
        return tr("Mean A");
    case TColumn::MeanB:
        return tr("Mean B");
    case TColumn::DiffAB:
        return QStringLiteral("A − B");
    case TColumn::CohenD:
        return tr("Cohen's d");
    case TColumn::WelchP:
        return p(tr("Welch"));
    case TColumn::MannWhitneyP:
        return p(tr("Mann–Whitney"));
    case TColumn::Mean1:
        return tr("Mean 1");
    case TColumn::Mean2:
        return tr("Mean 2");
    case TColumn::Diff21:
        return QStringLiteral("2 − 1");
    case TColumn::Dz:
        return QStringLiteral("d_z");
    case TColumn::PairedP:
        return p(tr("paired t"));
    case TColumn::WilcoxonP:
        return p(tr("Wilcoxon"));
    }
    // Reached only by a value outside the enumerators the switch names.
    return {};
}

void TStatisticsModel::SetReading(study::TReadingTable table) {
    beginResetModel();
    table_ = std::move(table);
    // Built between beginResetModel and endResetModel, so the views see the new columns and
    // headers together with the new rows.
    header_ = QStringList{tr("Score")};
    for (std::size_t column = 0; column < table_.Columns.size(); ++column) {
        // Each column asks for its own count, since the p columns of one table may have been
        // adjusted over different numbers of scores.
        header_ << Header(table_.Columns[column], study::HolmScoresOf(table_, column));
    }
    endResetModel();
}

int TStatisticsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Rows.size());
}

int TStatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(header_.size());
}

QVariant TStatisticsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const study::TReadingRow& row = table_.Rows[static_cast<std::size_t>(index.row())];
    // The bold font goes to every column of a marked row, not only to the score's name.
    if (role == Qt::FontRole && row.Marked) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (index.column() == 0) {
        if (role == Qt::DisplayRole) {
            // Marked as the pages mark a row whose p is below 0.05.
            return (row.Marked ? QStringLiteral("● ") : QString()) +
                   QString::fromStdString(analysis::ScoreShortLabels()[row.Score]);
        }
        if (role == Qt::ToolTipRole) {
            return QString::fromStdString(analysis::ScoreLabels()[row.Score]);
        }
        return {};
    }
    // Column 0 is the score, so view column 1 is the row's first cell.
    const study::TReadingCell& cell = row.Cells[static_cast<std::size_t>(index.column() - 1)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(cell.Text);
    case Qt::ToolTipRole:
        // The figure exactly, as the exported files hold it.
        return cell.Exact ? QString::number(*cell.Exact, 'g', QLocale::FloatingPointShortest)
                          : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= header_.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The tooltip repeats the header text, which a narrow column may clip.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return header_[section];
    }
    return {};
}

} // namespace group
