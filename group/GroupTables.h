// A table of the statistics (descriptive figures, a comparison of two groups
// or of two sessions) as the group window shows it: the cells taken once, the
// scores under their short Russian names, numbers rounded for reading.
#pragma once

#include "tables/Table.h"

#include <QAbstractTableModel>

#include <vector>

namespace group {

class TStatisticsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes every cell of `table` now: what it refers to need not outlive it.
    void SetTable(const tables::TTable& table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A number as the table shows it: whole numbers without decimals, p values
    // and other small figures with three significant digits, else two decimals.
    static QString FormatNumber(double value);

private:
    std::vector<tables::TColumn> columns_;
    std::vector<std::vector<tables::TCell>> rows_;
};

} // namespace group
