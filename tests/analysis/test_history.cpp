// One respondent's history: the order of the sessions where the dates do not
// decide it, the first-to-last changes and the reliable change index against
// figures worked out by hand, and the tables with and without names.
#include "analysis/History.h"
#include "analysis/ScoreNames.h"
#include "analysis/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

using analysis::THistories;
using analysis::THistoryNote;
using analysis::TRespondent;

// Builds a record whose name is derived from its file, so a table cell can be traced back to it,
// with every score set to score.
TRespondent Record(std::string file, std::string code, std::string tested, int score = 0) {
    TRespondent r;
    r.File = std::move(file);
    r.Id.Code = std::move(code);
    r.Id.Name = "Name of " + r.File;
    r.Id.Tested = std::move(tested);
    r.Profile.fill(score);
    return r;
}

// Maps session or note indexes back to file names so that expectations read as paths.
std::vector<std::string> Files(const std::vector<TRespondent>& records,
                               const std::vector<std::size_t>& indexes) {
    std::vector<std::string> files;
    files.reserve(indexes.size());
    for (std::size_t i : indexes) {
        files.push_back(records[i].File);
    }
    return files;
}

// Code 7 shows the order: dated sessions come first, and a record with a time of day follows the
// bare date of that day. Files of equal dates are ordered by name, and undated records come last,
// also by name. The code with blanks and a no-break space around it joins code 7, so such blanks
// do not split a history.
TEST(History, SessionsFollowTheDatesThenFileNamesWithUndatedLast) {
    const std::vector<TRespondent> records = {
        Record("b/3.Result", "7", "2021-09-01"),
        Record("a/9.Result", "7", ""), // no readable date
        Record("a/1.Result", "7", "2020-09-01"),
        Record("a/solo.Result", "8", "2020-09-01"),       // one record: no history
        Record("b/1.Result", " 7\xC2\xA0", "2021-09-01"), // the same code, blanks around it
        Record("a/0.Result", "7", ""),
        Record("a/nocode.Result", "", "2020-01-01"),
        Record("b/2.Result", "7", "2020-09-01 10:00:00"), // later on the same day
        Record("c/1.Result", "B", "2022-01-01"),
        Record("c/2.Result", "B", "2021-01-01"),
    };
    const THistories histories = analysis::HistoriesOf(records);
    // Code 8 has one record and the record without a code joins none, so only codes 7 and B give
    // histories.
    ASSERT_EQ(histories.Histories.size(), 2U);
    EXPECT_EQ(histories.Histories[0].Code, "7");
    EXPECT_EQ(Files(records, histories.Histories[0].Sessions),
              (std::vector<std::string>{"a/1.Result", "b/2.Result", "b/1.Result", "b/3.Result",
                                        "a/0.Result", "a/9.Result"}));
    EXPECT_EQ(histories.Histories[1].Code, "B");
    // For B the earlier date wins over the order of the file names.
    EXPECT_EQ(Files(records, histories.Histories[1].Sessions),
              (std::vector<std::string>{"c/2.Result", "c/1.Result"}));

    // Each tie is named once, with all its records.
    ASSERT_EQ(histories.Notes.size(), 2U);
    // a/1 and b/2 share a day but not a time, so they form no tie; only the two 2021-09-01 records
    // and the two undated ones are noted.
    EXPECT_EQ(histories.Notes[0].Kind, THistoryNote::TKind::SameDate);
    EXPECT_EQ(histories.Notes[0].Tested, "2021-09-01");
    EXPECT_EQ(Files(records, histories.Notes[0].Indexes),
              (std::vector<std::string>{"b/1.Result", "b/3.Result"}));
    EXPECT_EQ(histories.Notes[1].Kind, THistoryNote::TKind::NoDate);
    EXPECT_EQ(Files(records, histories.Notes[1].Indexes),
              (std::vector<std::string>{"a/0.Result", "a/9.Result"}));
}

// The middle session's 99 never shows: change and RCI use only the first and last sessions, here
// 10 to 16 and 10 to 2.
TEST(History, ChangeAndReliableChangeAgainstHandFigures) {
    std::vector<TRespondent> records = {Record("1", "x", "2020-01-01", 10),
                                        Record("2", "x", "2020-06-01", 99),
                                        Record("3", "x", "2021-01-01", 16)};
    records[2].Profile[1] = 2; // 10 -> 2
    const THistories histories = analysis::HistoriesOf(records);
    analysis::TReliabilities reliabilities;
    // Each reliability pairs a score's sd with its reliability coefficient, keyed by score
    // position.
    reliabilities[0] = analysis::TReliability{5.0, 0.8};
    reliabilities[1] = analysis::TReliability{4.0, 0.9};
    const analysis::THistoryChange change =
        analysis::ChangeOf(records, histories.Histories.at(0), reliabilities);
    EXPECT_EQ(change.First[0], 10.0);
    EXPECT_EQ(change.Last[0], 16.0);
    EXPECT_EQ(change.Change[0], 6.0);
    EXPECT_EQ(change.Change[1], -8.0);
    // 6 / (√2 · 5 · √0.2) = 6 / √10; without the √2 it would be 2.68, beyond 1.96.
    ASSERT_TRUE(change.Rci[0]);
    EXPECT_NEAR(*change.Rci[0], 1.8973665961010275, 1e-12);
    // IsReliableChange rejects 1.897 and accepts -4.47, so a large negative index counts as well
    // as a positive one.
    EXPECT_FALSE(analysis::IsReliableChange(*change.Rci[0]));
    // -8 / (√2 · 4 · √0.1) = -8 / √3.2.
    ASSERT_TRUE(change.Rci[1]);
    EXPECT_NEAR(*change.Rci[1], -4.47213595499958, 1e-12);
    EXPECT_TRUE(analysis::IsReliableChange(*change.Rci[1]));
    EXPECT_FALSE(change.Rci[2]); // no reliability given
}

// In these cases a zero, negative or NaN sd, and a coefficient of 1, below 0 or NaN, make the
// reliability unusable; with 1 the sqrt(1 - rxx) in the denominator would be zero.
// ReliableChangeIndex must refuse exactly where ReliabilityProblem gives a message.
TEST(History, ReliabilityThatCannotJudgeAChange) {
    struct TCase {
        double Sd;
        double Rxx;
        bool Usable;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TCase& c : std::vector<TCase>{{1.0, 0.0, true},
                                             {1.0, 0.99, true},
                                             {0.0, 0.5, false},
                                             {-2.0, 0.5, false},
                                             {nan, 0.5, false},
                                             {1.0, 1.0, false},
                                             {1.0, -0.1, false},
                                             {1.0, nan, false}}) {
        const analysis::TReliability reliability{c.Sd, c.Rxx};
        EXPECT_EQ(analysis::ReliabilityProblem(reliability).empty(), c.Usable)
            << c.Sd << " " << c.Rxx;
        EXPECT_EQ(analysis::ReliableChangeIndex(1, 2, reliability).has_value(), c.Usable);
    }
}

std::vector<std::string> ColumnNames(const tables::TTable& table) {
    std::vector<std::string> names;
    for (const tables::TColumn& column : table.Columns) {
        names.push_back(column.Name);
    }
    return names;
}

// Code x has two sessions, a/1 then a/2 by date although they are listed the other way, and y has
// one, so the history table holds two rows and the change table one.
TEST(History, TablesLeaveNamesAndFilesOutWithCodesOnly) {
    const std::vector<TRespondent> records = {Record("a/2", "x", "2021-01-01", 3),
                                              Record("a/1", "x", "2020-01-01", 1),
                                              Record("a/3", "y", "2020-01-01", 1)};
    const THistories histories = analysis::HistoriesOf(records);
    analysis::TReliabilities reliabilities;
    // Only the last score has a reliability, so the change table ends with a single RCI column
    // after the 32 changes, its label citing the reliability file name passed in.
    reliabilities[31] = analysis::TReliability{2.0, 0.5};
    const std::string lastScore = analysis::ScoreColumnNames()[31];
    for (const bool codesOnly : {false, true}) {
        const analysis::TTableOptions options{codesOnly};
        const tables::TTable history = analysis::HistoryTable(records, histories, options);
        const tables::TTable change =
            analysis::HistoryChangeTable(records, histories, reliabilities, "rci.csv", options);
        const std::vector<std::string> historyNames = ColumnNames(history);
        const std::vector<std::string> changeNames = ColumnNames(change);
        // Codes only drops the file and name columns from the history table's leading columns.
        const std::vector<std::string> lead =
            codesOnly ? std::vector<std::string>{"code", "session", "tested"}
                      : std::vector<std::string>{"code", "session", "file", "name", "tested"};
        EXPECT_EQ(std::vector<std::string>(historyNames.begin(),
                                           historyNames.begin() +
                                               static_cast<std::ptrdiff_t>(lead.size())),
                  lead);
        EXPECT_EQ(historyNames.size(), lead.size() + 32);
        EXPECT_EQ(changeNames.size(), (codesOnly ? 4U : 5U) + 32 + 1);
        EXPECT_EQ(changeNames.back(), lastScore + "_rci");
        EXPECT_NE(change.Columns.back().Label.find("rci.csv"), std::string::npos);

        ASSERT_EQ(history.RowCount, 2U);
        std::vector<tables::TCell> cells(history.Columns.size());
        history.Row(0, cells);
        // The first row is session 1 and carries a/1's score of 1.
        EXPECT_EQ(std::get<double>(cells[1]), 1.0);
        EXPECT_EQ(std::get<double>(cells.back()), 1.0); // a/1's score
        ASSERT_EQ(change.RowCount, 1U);
        cells.assign(change.Columns.size(), {});
        change.Row(0, cells);
        // Under codes only, one leading column fewer precedes the session count.
        EXPECT_EQ(std::get<double>(cells[codesOnly ? 1 : 2]), 2.0); // sessions
        EXPECT_EQ(std::get<double>(cells[cells.size() - 2]), 2.0);  // 3 - 1
        // The index is 2 / (√2 · 2 · √0.5) = 2 / 2 = 1.
        EXPECT_NEAR(std::get<double>(cells.back()), 2.0 / (std::sqrt(2.0) * 2.0 * std::sqrt(0.5)),
                    1e-12);
        // Names appear as text cells only when codes only is off.
        const bool named = std::any_of(cells.begin(), cells.end(), [](const tables::TCell& c) {
            const auto* text = std::get_if<std::string>(&c);
            return text != nullptr && text->starts_with("Name of a/");
        });
        EXPECT_EQ(named, !codesOnly);
    }
}

} // namespace
