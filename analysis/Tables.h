// The tables a run hands to statistics programs, as TTable descriptions that
// any of the writers (CSV, xlsx, SPSS) turns into a file: the scores of every
// record, their summary, the comparison of two groups, the comparison of two
// sessions, the changes of each pair and the records left unpaired; the
// figures of each record's profile and its standing in a reference group. A table
// refers to the data it is made from, which must outlive it.
#pragma once

#include "analysis/Descriptive.h"
#include "analysis/Groups.h"
#include "analysis/History.h"
#include "analysis/ProfileFigures.h"
#include "analysis/Standing.h"
#include "tables/Table.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace analysis {

struct TTableOptions {
    // Leaves out whatever may name the respondent: the name, the
    // identification line and the file paths. The code stays.
    bool CodesOnly = false;
};

// Why a text of `respondent` that the tables show under `options` cannot go
// into a cell of a format in `formats`, such as `"name" is 40000 characters
// long, more than a workbook cell holds (32767)`; empty when every one fits. A workbook cell holds
// kXlsxTextLimit characters, an SPSS string kSavTextLimit bytes, a CSV field any text. A run leaves
// such a record out rather than lose every table to the writer's refusal of its cell.
std::string TextsTooLong(const TRespondent& respondent, TTableOptions options,
                         const tables::TTableFormats& formats);

// file, code, name, tested, identification, then the 32 scores.
tables::TTable ScoresTable(std::span<const TRespondent> records, TTableOptions options);

// file, code, name, tested, then for each sphere (gl, ws) the figures of its
// profile (FiguresOf): gap_P ... gap_OD (real − ideal), d, level, spread,
// shape and r, each name led by the sphere's prefix ("gl_gap_P", "ws_r").
// An undefined r is an empty cell.
tables::TTable FiguresTable(std::span<const TRespondent> records, TTableOptions options);

// The standing of `records[index]`'s scores in a reference group.
using TStandingOf = std::function<TStanding(std::size_t index)>;

// One row per record and score, in the scores' order: file, code, name,
// tested, score (its column name in the scores table), value, ref_n,
// ref_mean, ref_sd, z, t, pr, normal_t, sten, ch_below; undefined figures are
// empty cells. Each record's standing is asked of `standingOf` when its first
// row is written, and only the latest is held.
tables::TTable StandingTable(std::span<const TRespondent> records, TStandingOf standingOf,
                             TTableOptions options);

// Two groups' records, each row led by the group's label.
struct TLabelledGroup {
    std::string Label;
    std::span<const TRespondent> Records;
};
tables::TTable GroupsScoresTable(const TLabelledGroup& a, const TLabelledGroup& b,
                                 TTableOptions options);

// One row per pair: code, name, file_1, file_2, tested_1, tested_2, then each
// score twice, with the suffixes _1 and _2.
tables::TTable PairsScoresTable(std::span<const TRespondent> first,
                                std::span<const TRespondent> second, const TPairing& pairing,
                                TTableOptions options);

// score, n, mean, sd, min, median, max.
tables::TTable SummaryTable(const TScoreStatistics& statistics);
// The same for each group in turn, each row led by its label (column `group`).
tables::TTable GroupsSummaryTable(const std::string& labelA, const TScoreStatistics& a,
                                  const std::string& labelB, const TScoreStatistics& b,
                                  const std::string& groupColumn = "group");

// One row per score. Given labels, the last two columns say which group is A
// and which B (group_a, group_b), or which session is 1 and which 2
// (session_1, session_2), on every row.
tables::TTable CompareTable(const TGroupComparisons& comparisons, const std::string& labelA = {},
                            const std::string& labelB = {});
tables::TTable RetestTable(const TPairedComparisons& comparisons, const std::string& label1 = {},
                           const std::string& label2 = {});

// code, name, file_1, file_2, tested_1, tested_2, then the 32 differences
// (second - first) under the scores' column names.
tables::TTable ChangesTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                            const TPairing& pairing, TTableOptions options);

// session, file, code, reason: "no code", "no partner", "code twice in this
// session, also in FILE" or "code twice in the other session: FILE, FILE"
// (the files left out with CodesOnly).
tables::TTable UnpairedTable(std::span<const TRespondent> first,
                             std::span<const TRespondent> second, const TPairing& pairing,
                             TTableOptions options);

// code, session (from 1), file, name, tested, then the 32 scores: one row per
// session of every history, in the histories' order.
tables::TTable HistoryTable(std::span<const TRespondent> records, const THistories& histories,
                            TTableOptions options);

// One row per history: code, name, sessions, first_tested, last_tested, then
// each score's change from the first session to the last under its column
// name, then `<score>_rci` for each score with a reliability, labelled with
// where its SD and r_xx came from (`reliabilitySource`).
tables::TTable HistoryChangeTable(std::span<const TRespondent> records, const THistories& histories,
                                  const TReliabilities& reliabilities,
                                  const std::string& reliabilitySource, TTableOptions options);

// The sheet names of the workbooks.
inline constexpr const char* kScoresSheet = "Баллы";
inline constexpr const char* kSummarySheet = "Сводка";
inline constexpr const char* kCompareSheet = "Сравнение";
inline constexpr const char* kRetestSheet = "Повтор";
inline constexpr const char* kFiguresSheet = "Показатели профиля";
inline constexpr const char* kStandingSheet = "Положение в группе";
inline constexpr const char* kHistorySheet = "История";
inline constexpr const char* kHistoryChangeSheet = "Изменение за историю";

} // namespace analysis
