#include "group/GroupTables.h"

#include "analysis/ScoreNames.h"

#include <cmath>

namespace group {
namespace {

// The index of a score's column name, or -1 for any other text.
int ScoreIndex(const std::string& text) {
    const auto& names = analysis::ScoreColumnNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

void TStatisticsModel::SetTable(const tables::TTable& table) {
    beginResetModel();
    columns_ = table.Columns;
    rows_.assign(table.RowCount, {});
    for (std::size_t row = 0; row < table.RowCount; ++row) {
        rows_[row].resize(columns_.size());
        table.Row(row, rows_[row]);
    }
    endResetModel();
}

int TStatisticsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TStatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString TStatisticsModel::FormatNumber(double value) {
    if (std::isfinite(value) && value == std::round(value) && std::abs(value) < 1e9) {
        return QString::number(static_cast<long long>(value));
    }
    if (std::abs(value) < 0.1) {
        return QString::number(value, 'g', 3);
    }
    return QString::number(value, 'f', 2);
}

QVariant TStatisticsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const tables::TCell& cell =
        rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    if (const auto* number = std::get_if<double>(&cell)) {
        if (role == Qt::DisplayRole) {
            return FormatNumber(*number);
        }
        if (role == Qt::ToolTipRole) {
            return QString::number(*number, 'g', 16);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }
    const auto* text = std::get_if<std::string>(&cell);
    if (text == nullptr || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const int score = ScoreIndex(*text);
    if (score < 0) {
        return QString::fromStdString(*text);
    }
    const auto i = static_cast<std::size_t>(score);
    return QString::fromStdString(role == Qt::DisplayRole ? analysis::ScoreShortLabels()[i]
                                                          : analysis::ScoreLabels()[i]);
}

QVariant TStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(columns_.size())) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const tables::TColumn& column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(column.Name);
    }
    if (role == Qt::ToolTipRole && !column.Label.empty()) {
        return QString::fromStdString(column.Label);
    }
    return {};
}

} // namespace group
