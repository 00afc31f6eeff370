// Every table of results as a writer takes it: each row fills the cells of
// the vector it is given under the table's columns, each cell of its column's
// type, and a row asked again, in any order, is the same row.
#include "analysis/Groups.h"
#include "analysis/History.h"
#include "analysis/Standing.h"
#include "analysis/Tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

using analysis::TRespondent;
using tables::TCell;
using tables::TColumnType;
using tables::TTable;

TRespondent Record(const std::string& file, const std::string& code, const std::string& tested,
                   int seed) {
    TRespondent r;
    r.File = file;
    r.Identification = "Identification of " + file;
    r.Id.Code = code;
    r.Id.Name = code.empty() ? "" : "Name " + code;
    r.Id.Tested = tested;
    for (std::size_t i = 0; i < r.Profile.size(); ++i) {
        // Each profile entry is (i*7 + seed*3) % 14, so it lies in 0..13 and differs between
        // seeds; for seed 1 and i = 2 it is (14 + 3) % 14 = 3.
        r.Profile[i] = static_cast<int>((i * 7 + static_cast<std::size_t>(seed) * 3) % 14);
    }
    return r;
}

// Whether `cell` is what a column of `type` holds: a number or nothing, a
// text, a date or nothing.
bool Fits(const TCell& cell, TColumnType type) {
    // The Number and DateTime checks work by exclusion, so any alternative besides the one ruled
    // out passes. Only Text demands a string.
    switch (type) {
    case TColumnType::Number:
        return !std::holds_alternative<std::string>(cell);
    case TColumnType::Text:
        return std::holds_alternative<std::string>(cell);
    case TColumnType::DateTime:
        return !std::holds_alternative<double>(cell);
    }
    // This is reached only for a value outside the three enumerators.
    return false;
}

// The vector is sized to the column count before Row is called, and its buffer address is
// recorded. Row must fill the cells in place: if it resized or reassigned the vector, its size or
// data() would change and the checks would fail.
std::vector<TCell> RowOf(const TTable& table, std::size_t row) {
    std::vector<TCell> cells(table.Columns.size());
    const TCell* const data = cells.data();
    table.Row(row, cells);
    EXPECT_EQ(cells.size(), table.Columns.size()) << table.Title << " row " << row;
    EXPECT_EQ(cells.data(), data) << table.Title << " row " << row << ": the vector was replaced";
    return cells;
}

TEST(Tables, EveryRowFillsItsColumnsWithCellsOfTheirTypes) {
    // Two sessions: codes 1 and 2 paired, 3 twice in the second, one without a code.
    const std::vector<TRespondent> first = {Record("s1/a.Result", "1", "2023-01-10", 1),
                                            Record("s1/b.Result", "2", "2023-01-11 09:30:00", 2),
                                            Record("s1/c.Result", "", "", 3)};
    // In the second session, code 2 has no tested date and code 3 appears twice, so the pairing
    // meets a missing date and a duplicate code.
    const std::vector<TRespondent> second = {
        Record("s2/a.Result", "1", "2024-01-10", 4), Record("s2/b.Result", "2", "", 5),
        Record("s2/c.Result", "3", "2024-01-12", 6), Record("s2/d.Result", "3", "2024-01-13", 7)};
    std::vector<TRespondent> all = first;
    all.insert(all.end(), second.begin(), second.end());

    // Both pairs and unpaired respondents must exist, otherwise the pairs, changes and unpaired
    // tables would be checked on nothing. ASSERT stops the test there.
    const analysis::TPairing pairing = analysis::PairByCode(first, second);
    ASSERT_FALSE(pairing.Pairs.empty());
    ASSERT_FALSE(pairing.Unpaired.empty());
    const analysis::TGroupComparisons groups = analysis::CompareAllScores(first, second);
    const analysis::TPairedComparisons pairs = analysis::CompareAllPairs(first, second, pairing);
    const analysis::TScoreStatistics statisticsA = analysis::StatisticsOf(first);
    const analysis::TScoreStatistics statisticsB = analysis::StatisticsOf(second);
    const analysis::THistories histories = analysis::HistoriesOf(all);
    ASSERT_FALSE(histories.Histories.empty());
    // Only entries 0 and 31 get values; every other entry keeps its default.
    analysis::TReliabilities reliabilities;
    reliabilities[0] = analysis::TReliability{2.0, 0.8};
    reliabilities[31] = analysis::TReliability{1.5, 0.7};
    std::vector<record::TMotivationalProfile> profiles;
    for (const TRespondent& r : all) {
        profiles.push_back(r.Profile);
    }
    const analysis::TReferenceValues reference(profiles);
    // The lambda captures `all` and `reference` by reference. Both outlive the loop below, where
    // the standing table is built.
    const analysis::TStandingOf standingOf = [&](std::size_t index) {
        return reference.StandingOf(all[index].Profile, index);
    };

    // Each table is built twice. With codesOnly set, the identifying columns must be absent, as
    // checked below.
    for (const bool codesOnly : {false, true}) {
        const analysis::TTableOptions options{codesOnly};
        const std::vector<TTable> tables = {
            analysis::ScoresTable(all, options),
            analysis::FiguresTable(all, options),
            analysis::StandingTable(all, standingOf, options),
            analysis::GroupsScoresTable({"A", first}, {"B", second}, options),
            analysis::PairsScoresTable(first, second, pairing, options),
            analysis::SummaryTable(statisticsA),
            analysis::GroupsSummaryTable("1", statisticsA, "2", statisticsB, "session"),
            analysis::CompareTable(groups),
            analysis::RetestTable(pairs),
            analysis::ChangesTable(first, second, pairing, options),
            analysis::UnpairedTable(first, second, pairing, options),
            analysis::HistoryTable(all, histories, options),
            analysis::HistoryChangeTable(all, histories, reliabilities, "rci.csv", options),
        };
        for (const TTable& table : tables) {
            SCOPED_TRACE(table.Title + (codesOnly ? " (codes only)" : ""));
            // Every table must have at least one row for this data.
            ASSERT_GT(table.RowCount, 0U);
            std::set<std::string> names;
            for (const tables::TColumn& column : table.Columns) {
                // insert returns false in `.second` for a name already in the set, which flags a
                // repeated column name.
                EXPECT_TRUE(names.insert(column.Name).second) << column.Name << " twice";
            }
            if (codesOnly) {
                for (const char* named : {"file", "name", "identification", "file_1"}) {
                    EXPECT_EQ(names.count(named), 0U) << named;
                }
            }
            std::vector<std::vector<TCell>> rows;
            for (std::size_t row = 0; row < table.RowCount; ++row) {
                rows.push_back(RowOf(table, row));
                for (std::size_t column = 0; column < table.Columns.size(); ++column) {
                    EXPECT_TRUE(Fits(rows.back()[column], table.Columns[column].Type))
                        << table.Columns[column].Name << " of row " << row;
                }
            }
            // A writer reads the rows again (the SPSS file in two passes), and
            // a window may ask for any row.
            for (std::size_t row = table.RowCount; row-- > 0;) {
                EXPECT_EQ(RowOf(table, row), rows[row]) << "row " << row << " asked again";
            }
        }
    }
}

} // namespace
