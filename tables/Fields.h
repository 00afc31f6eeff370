// A table described as one list of fields, each a column together with the
// value a row shows in it. The table's columns and every row's cells are made
// from the same list, so a row has exactly the table's columns, in their
// order: a cell cannot go missing, land under another column or fall past the
// last one.
#pragma once

#include "tables/Table.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tables {

// The fields of a table whose rows are shown as values of `TRow`: something
// small made once per row (pointers to the data, figures worked out for the
// row) that every field's value reads.
template <class TRow> class TFieldList {
public:
    // Appends a column and the value its cells show: `value(row)` gives a
    // row's cell as anything a TCell is assigned from (a TCell, a double, a
    // text).
    template <class TValueOf> void Add(TColumn column, TValueOf value) {
        columns_.push_back(std::move(column));
        fields_.push_back({[value = std::move(value)](const TRow& row, std::span<TCell> cells) {
                               cells[0] = value(row);
                           },
                           1});
    }

    // Appends a run of columns and the values their cells show: `value(row,
    // k)` gives a row's cell under `columns[k]`. One call fills the whole run,
    // which keeps a wide table such as the 32 scores of every record fast.
    template <class TValueOf> void AddEach(std::vector<TColumn> columns, TValueOf value) {
        const std::size_t count = columns.size();
        for (TColumn& column : columns) {
            columns_.push_back(std::move(column));
        }
        fields_.push_back({[value = std::move(value)](const TRow& row, std::span<TCell> cells) {
                               for (std::size_t k = 0; k < cells.size(); ++k) {
                                   cells[k] = value(row, k);
                               }
                           },
                           count});
    }

    // The table titled `title` with `rowCount` rows: its columns are the
    // fields' columns; row `row` is `rowOf(row)` (a callable taking the row's
    // number and returning a TRow), asked once for the row and shown by each
    // field's value in turn. The list is used up.
    template <class TRowOf> TTable Table(std::string title, std::size_t rowCount, TRowOf rowOf) && {
        TTable table{std::move(title), std::move(columns_), rowCount, {}};
        table.Row = [fields = std::move(fields_),
                     rowOf = std::move(rowOf)](std::size_t row, std::vector<TCell>& cells) {
            const TRow shown = rowOf(row);
            std::size_t first = 0;
            for (const TField& field : fields) {
                field.Fill(shown, std::span<TCell>(cells).subspan(first, field.Columns));
                first += field.Columns;
            }
        };
        return table;
    }

private:
    // The values of `Columns` consecutive columns, filling their cells of a row.
    struct TField {
        std::function<void(const TRow&, std::span<TCell>)> Fill;
        std::size_t Columns = 1;
    };

    // Added only together, by Add and AddEach: each field's Columns are the
    // columns it appended, so the fields fill exactly the table's columns.
    std::vector<TColumn> columns_;
    std::vector<TField> fields_;
};

} // namespace tables
