// The figures of the group window's third pane: a group's descriptive figures,
// or two groups or two sessions compared, as study::TReadingTable gives them
// for the pages: the scores under their short Russian names, numbers rounded
// by the pages' rule, significant rows marked, the exact figure in each
// cell's tooltip, and headers in the interface's language.
#pragma once

#include "study/Reading.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace group {

class TStatisticsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetReading(study::TReadingTable table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A column's header: what it holds, and for a p value, over how many
    // scores Holm's adjustment ran (`holmScores`).
    static QString Header(study::TReadingColumn column, std::size_t holmScores);

private:
    study::TReadingTable table_;
    QStringList header_;
};

} // namespace group
