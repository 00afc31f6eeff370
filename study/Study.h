// A study as both programs run it: groups and sessions of respondents with
// their labels, two groups or two sessions compared, and the set of tables
// that a comparison is handed on as, written in the formats asked for.
#pragma once

#include "analysis/Descriptive.h"
#include "analysis/Groups.h"
#include "analysis/Tables.h"
#include "study/Stems.h"
#include "tables/Table.h"

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TAtomicFileSet;
} // namespace platform

namespace study {

// A group of respondents, or one session of a retest, under the label its
// tables and pages show.
struct TGroup {
    std::string Label;
    std::vector<analysis::TRespondent> Records;
};

// The label an input takes by default: a folder's name, or a record file's
// base name. Never a path.
std::string DefaultLabel(const std::string& input);

// The labels of two inputs: `given` when it holds two, else their default
// labels; two inputs whose default labels are the same are told apart by
// the folders they are in ("x/g", "y/g").
std::vector<std::string> Labels(const std::vector<std::string>& inputs,
                                const std::vector<std::string>& given);

// Records found in both groups: the same file, however it is named (the
// same folder twice, one inside the other, a link). Their groups are not
// independent, and a comparison of them is refused.
struct TSharedFiles {
    std::size_t Count = 0;
    std::string First, Second; // the first such record as each group names it
};
TSharedFiles SharedFiles(std::span<const std::string> a, std::span<const std::string> b);
TSharedFiles SharedRecords(std::span<const analysis::TRespondent> a,
                           std::span<const analysis::TRespondent> b);

// Two groups compared score by score.
struct TComparison {
    TGroup A, B;
    analysis::TGroupComparisons Scores;
    analysis::TScoreStatistics StatisticsA, StatisticsB;
};
TComparison CompareGroups(TGroup a, TGroup b);

// Two sessions of the same respondents paired by code and compared; the
// figures of each session are those of its paired records.
struct TRetest {
    TGroup First, Second;
    analysis::TPairing Pairing;
    analysis::TPairedComparisons Scores;
    analysis::TScoreStatistics Statistics1, Statistics2;
};
TRetest CompareSessions(TGroup first, TGroup second);

// One file of a table set: its stem, and its table followed by the sheets a
// workbook of it adds.
struct TTableFile {
    std::string_view Stem;
    std::vector<const tables::TTable*> Sheets;
    // Written as CSV only, whatever the formats asked for.
    bool CsvOnly = false;
};

// The tables of a study as files. It refers to the study it was made from,
// which must outlive it.
struct TTableSet {
    std::deque<tables::TTable> Tables; // what Files point into
    std::vector<TTableFile> Files;
};

// scores (with the group column; a workbook adds the summary and the
// comparison), summary.csv, and compare.
TTableSet CompareTables(const TComparison& comparison, analysis::TTableOptions options);
// scores (paired, _1 and _2; a workbook adds the summary and the retest),
// summary.csv (by session), retest, changes.csv and retest_unpaired.csv.
TTableSet RetestTables(const TRetest& retest, analysis::TTableOptions options);

// history (a workbook adds the change table) and history_change, with the
// reliable change index where `reliabilities` gives one (from
// `reliabilitySource`).
TTableSet HistoryTables(std::span<const analysis::TRespondent> records,
                        const analysis::THistories& histories,
                        const analysis::TReliabilities& reliabilities,
                        const std::string& reliabilitySource, analysis::TTableOptions options);

// Adds each file of `set` to `files` in the folder `folder` (empty, or ending
// in '/'), in each format of `formats`.
void AddTableSet(platform::TAtomicFileSet& files, const std::string& folder, const TTableSet& set,
                 const tables::TTableFormats& formats);

} // namespace study
