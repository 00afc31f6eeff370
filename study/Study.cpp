/*
 * Builds a study's inputs and results: group labels taken from folder or record names, records
 * shared by two groups found by file identity, group and session comparisons, and the table sets
 * holding their tables. A table set keeps its tables in a deque that its files point into, so each
 * table is placed first and its address is taken as it is placed. AddTableSet then adds one write
 * per file and format to an atomic file set, each write calling WriteTableFile with that file's
 * sheets.
 */
#include "study/Study.h"

#include "platform/AtomicFileSet.h"
#include "platform/FileIdentity.h"
#include "platform/FileNames.h"
#include "record/RecordFileName.h"
#include "tables/TableFile.h"

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace study {

namespace {

// An input as a path without a trailing separator: "teachers/" is "teachers".
fs::path InputPath(const std::string& input) {
    // "teachers/" normalises to a path with an empty filename, so the parent step yields
    // "teachers".
    fs::path path = platform::FsPath(input).lexically_normal();
    return path.filename().empty() ? path.parent_path() : path;
}

} // namespace

std::string DefaultLabel(const std::string& input) {
    const fs::path path = InputPath(input);
    std::error_code error;
    // A path that is not a directory, or whose check fails, is taken as a record file.
    if (fs::is_directory(path, error)) {
        const std::string name = platform::Utf8Path(path.filename());
        // A folder given as "." or "..", or with no name, takes the name of its absolute path: run
        // inside "class", "." is labelled "class".
        return name.empty() || name == "." || name == ".."
                   ? platform::Utf8Path(fs::absolute(path, error).lexically_normal().filename())
                   : name;
    }
    return record::RecordBaseName(platform::Utf8Path(path));
}

std::vector<std::string> Labels(const std::vector<std::string>& inputs,
                                const std::vector<std::string>& given) {
    // The given labels are used only when there is one per input; otherwise every label is a
    // default, never a mix.
    if (given.size() == inputs.size()) {
        return given;
    }
    std::vector<std::string> labels;
    labels.reserve(inputs.size());
    for (const std::string& input : inputs) {
        labels.push_back(DefaultLabel(input));
    }
    // Only a pair of equal labels is told apart; any other count of inputs, or unequal labels,
    // keeps the defaults.
    if (labels.size() == 2 && labels[0] == labels[1]) {
        // Told apart by the folders they are in: "2023/class", "2024/class",
        // never by a whole path.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            std::error_code error;
            const std::string parent = platform::Utf8Path(fs::absolute(InputPath(inputs[i]), error)
                                                              .lexically_normal()
                                                              .parent_path()
                                                              .filename());
            // An input whose parent folder has no name keeps its bare label, so the two can still
            // be equal.
            if (!parent.empty()) {
                labels[i] = parent + "/" + labels[i];
            }
        }
    }
    return labels;
}

TSharedFiles SharedFiles(std::span<const std::string> a, std::span<const std::string> b) {
    // A file that cannot be looked up (gone since it was listed) is known by
    // its name alone.
    using TKey = std::pair<std::optional<platform::TFileIdentity>, std::string>;
    // Files that can be identified share a key whatever their paths; a file that cannot be
    // identified is keyed by its path, so it matches only the same path string, which must fail
    // the lookup as well.
    const auto key = [](const std::string& path) -> TKey {
        if (auto identity = platform::FileIdentity(path)) {
            return {identity, {}};
        }
        return {std::nullopt, path};
    };
    std::map<TKey, const std::string*> inA;
    for (const std::string& path : a) {
        // The pointers refer into `a`, which outlives the map; for a repeated key emplace keeps
        // the first path.
        inA.emplace(key(path), &path);
    }
    TSharedFiles shared;
    for (const std::string& path : b) {
        // Count grows with every match, but only the first one, when Count was still 0, fills
        // First and Second: three shared files give Count 3 and the names of the first in b's
        // order.
        if (const auto it = inA.find(key(path)); it != inA.end() && shared.Count++ == 0) {
            shared.First = *it->second;
            shared.Second = path;
        }
    }
    return shared;
}

TSharedFiles SharedRecords(std::span<const analysis::TRespondent> a,
                           std::span<const analysis::TRespondent> b) {
    const auto files = [](std::span<const analysis::TRespondent> records) {
        std::vector<std::string> paths;
        paths.reserve(records.size());
        for (const analysis::TRespondent& r : records) {
            paths.push_back(r.File);
        }
        return paths;
    };
    return SharedFiles(files(a), files(b));
}

TComparison CompareGroups(TGroup a, TGroup b) {
    // The groups are moved in first, so the comparisons and statistics are worked out from c's own
    // records.
    TComparison c{std::move(a), std::move(b), {}, {}, {}};
    c.Scores = analysis::CompareAllScores(c.A.Records, c.B.Records);
    c.StatisticsA = analysis::StatisticsOf(c.A.Records);
    c.StatisticsB = analysis::StatisticsOf(c.B.Records);
    return c;
}

TRetest CompareSessions(TGroup first, TGroup second) {
    TRetest r{std::move(first), std::move(second), {}, {}, {}, {}};
    // The pairing comes first, because the comparison and both sessions' statistics use only
    // paired records; unpaired respondents count on neither side.
    r.Pairing = analysis::PairByCode(r.First.Records, r.Second.Records);
    r.Scores = analysis::CompareAllPairs(r.First.Records, r.Second.Records, r.Pairing);
    for (const analysis::TPairing::TPair& pair : r.Pairing.Pairs) {
        r.Statistics1.Add(r.First.Records[pair.First].Profile);
        r.Statistics2.Add(r.Second.Records[pair.Second].Profile);
    }
    return r;
}

TTableSet CompareTables(const TComparison& c, analysis::TTableOptions options) {
    TTableSet set;
    // emplace_back on a deque leaves earlier elements in place, so the references taken here stay
    // valid as later tables are added, which the pointers in Files depend on.
    const tables::TTable& scores = set.Tables.emplace_back(
        analysis::GroupsScoresTable({c.A.Label, c.A.Records}, {c.B.Label, c.B.Records}, options));
    const tables::TTable& summary = set.Tables.emplace_back(
        analysis::GroupsSummaryTable(c.A.Label, c.StatisticsA, c.B.Label, c.StatisticsB));
    const tables::TTable& compare =
        set.Tables.emplace_back(analysis::CompareTable(c.Scores, c.A.Label, c.B.Label));
    // A workbook of scores has the summary and comparison as further sheets; summary is written as
    // CSV only.
    set.Files = {{kScoresStem, {&scores, &summary, &compare}},
                 {kSummaryStem, {&summary}, true},
                 {kCompareStem, {&compare}}};
    return set;
}

TTableSet RetestTables(const TRetest& r, analysis::TTableOptions options) {
    TTableSet set;
    const tables::TTable& scores = set.Tables.emplace_back(
        analysis::PairsScoresTable(r.First.Records, r.Second.Records, r.Pairing, options));
    const tables::TTable& summary = set.Tables.emplace_back(
        analysis::GroupsSummaryTable("1", r.Statistics1, "2", r.Statistics2, "session"));
    const tables::TTable& retest =
        set.Tables.emplace_back(analysis::RetestTable(r.Scores, r.First.Label, r.Second.Label));
    const tables::TTable& changes = set.Tables.emplace_back(
        analysis::ChangesTable(r.First.Records, r.Second.Records, r.Pairing, options));
    const tables::TTable& unpaired = set.Tables.emplace_back(
        analysis::UnpairedTable(r.First.Records, r.Second.Records, r.Pairing, options));
    set.Files = {{kScoresStem, {&scores, &summary, &retest}},
                 {kSummaryStem, {&summary}, true},
                 {kRetestStem, {&retest}},
                 {kChangesStem, {&changes}, true},
                 {kUnpairedStem, {&unpaired}, true}};
    return set;
}

TTableSet HistoryTables(std::span<const analysis::TRespondent> records,
                        const analysis::THistories& histories,
                        const analysis::TReliabilities& reliabilities,
                        const std::string& reliabilitySource, analysis::TTableOptions options) {
    TTableSet set;
    const tables::TTable& history =
        set.Tables.emplace_back(analysis::HistoryTable(records, histories, options));
    const tables::TTable& change = set.Tables.emplace_back(analysis::HistoryChangeTable(
        records, histories, reliabilities, reliabilitySource, options));
    // The history file carries the change table as a second sheet.
    set.Files = {{kHistoryStem, {&history, &change}}, {kHistoryChangeStem, {&change}}};
    return set;
}

void AddTableSet(platform::TAtomicFileSet& files, const std::string& folder, const TTableSet& set,
                 const tables::TTableFormats& formats) {
    for (const TTableFile& file : set.Files) {
        for (const tables::TTableFormat format : tables::kTableFormats) {
            // A CSV-only file is skipped in every format except CSV; any other file is written in
            // each format that `formats` has, in kTableFormats order.
            if (file.CsvOnly ? format != tables::TTableFormat::Csv : !formats.Has(format)) {
                continue;
            }
            std::string path = folder;
            // Folder "out/" and stem "scores" give "out/scores." followed by the format's ending.
            path.append(file.Stem).append(".").append(tables::Ending(format));
            // The writer holds `file` by reference, so the set must live until the file set
            // writes; format and path are captured by value.
            files.Add(path, [format, &file, path](platform::TStream& stream) {
                tables::WriteTableFile(format, file.Sheets, stream, path);
            });
        }
    }
}

} // namespace study
