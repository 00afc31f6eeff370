// A table made from a list of fields: single columns and runs of columns
// mixed, the header in the order they were added, each row's cells under
// them, and the row's data made once per row however many fields read it.
#include "tables/Fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using tables::TCell;
using tables::TColumn;
using tables::TColumnType;

TEST(FieldList, ColumnsAndCellsComeFromTheSameFields) {
    // A row's data: its number.
    struct TRow {
        std::size_t Number = 0;
    };
    tables::TFieldList<TRow> fields;
    fields.Add(TColumn{"n", "", TColumnType::Number},
               [](const TRow& row) { return static_cast<double>(row.Number); });
    fields.AddEach({TColumn{"t0", "", TColumnType::Text}, TColumn{"t1", "", TColumnType::Text},
                    TColumn{"t2", "", TColumnType::Text}},
                   [](const TRow& row, std::size_t k) {
                       return std::to_string(row.Number) + "." + std::to_string(k);
                   });
    fields.AddEach({}, [](const TRow&, std::size_t) { return TCell(); });
    fields.Add(TColumn{"odd", "", TColumnType::Number},
               [](const TRow& row) { return row.Number % 2 == 1 ? TCell(1.0) : TCell(); });
    std::size_t made = 0;
    const tables::TTable table = std::move(fields).Table("fields", 3, [&made](std::size_t row) {
        ++made;
        return TRow{row};
    });

    std::vector<std::string> names;
    for (const TColumn& column : table.Columns) {
        names.push_back(column.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"n", "t0", "t1", "t2", "odd"}));
    EXPECT_EQ(table.Title, "fields");
    EXPECT_EQ(table.RowCount, 3U);

    const std::vector<std::vector<TCell>> expected = {
        {0.0, std::string("0.0"), std::string("0.1"), std::string("0.2"), TCell()},
        {1.0, std::string("1.0"), std::string("1.1"), std::string("1.2"), 1.0},
        {2.0, std::string("2.0"), std::string("2.1"), std::string("2.2"), TCell()},
    };
    std::vector<TCell> cells(table.Columns.size());
    for (const std::size_t row : {2U, 0U, 1U, 1U}) {
        table.Row(row, cells);
        EXPECT_EQ(cells, expected[row]) << "row " << row;
    }
    EXPECT_EQ(made, 4U);
}

} // namespace
