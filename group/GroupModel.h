// The group's records as a table for the views: one row per record with its
// code, name, test date, file, the 32 scores and each sphere's d and r, and
// the sorting and filtering proxy that decides which rows are shown and in
// what order.
#pragma once

#include "analysis/Groups.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace group {

// The table's columns: four that name the record, then the scores in profile
// order (general life ideal and real, work/study ideal and real, emotional),
// then the figures of the two spheres' profiles: gl_d, gl_r, ws_d, ws_r.
enum TGroupColumn : int {
    gcCode,
    gcName,
    gcTested,
    gcFile,
    gcFirstScore,
    gcFirstFigure = gcFirstScore + record::kProfileSize
};
inline constexpr int kFigureColumnCount = 4;
inline constexpr int kGroupColumnCount = gcFirstFigure + kFigureColumnCount;

class TGroupTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Empties the table; files are then shown relative to `folder`.
    void Reset(const std::string& folder);
    // Adds records at the end, as one insertion.
    void Append(std::vector<analysis::TRespondent> records);

    const analysis::TRespondent& Record(int row) const {
        return rows_[static_cast<std::size_t>(row)].Respondent;
    }
    // What the filter matches and the sort compares, kept with each row so that
    // neither converts text per comparison.
    const QString& SearchText(int row) const { return rows_[static_cast<std::size_t>(row)].Search; }
    const QString& Text(int row, int column) const;
    QDate TestDate(int row) const { return rows_[static_cast<std::size_t>(row)].Date; }
    // The value of a figure column (gcFirstFigure and after); empty when
    // undefined (r of a flat profile).
    const std::optional<double>& Figure(int row, int column) const {
        return rows_[static_cast<std::size_t>(row)]
            .Figures[static_cast<std::size_t>(column - gcFirstFigure)];
    }

private:
    struct TRow {
        analysis::TRespondent Respondent;
        QString Code, Name, Tested, File; // as shown
        QString Search;                   // code, name and file, case-folded
        QDate Date;
        std::array<std::optional<double>, kFigureColumnCount> Figures;
    };
    std::string folder_;
    std::vector<TRow> rows_;
};

// The rows shown: those whose code, name or file holds the filter text (in
// any case) and whose test date lies in the range, sorted by any column.
class TGroupFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TGroupFilterModel(TGroupTableModel* source, QObject* parent = nullptr);

    void SetText(const QString& text);
    // Either end may be null: that side is open. A record without a date is
    // shown only while both ends are open.
    void SetDateRange(QDate from, QDate to);

    // The source rows shown, in the shown order.
    std::vector<int> ShownRows() const;
    // The records of the shown rows, in the shown order.
    std::vector<analysis::TRespondent> ShownRecords() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TGroupTableModel* source_;
    QString text_;
    QDate from_, to_;
};

} // namespace group
