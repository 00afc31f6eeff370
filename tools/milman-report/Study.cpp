#include "tools/milman-report/Study.h"

#include "analysis/ScoreNames.h"
#include "analysis/Tables.h"
#include "platform/AtomicFileSet.h"
#include "record/Record.h"
#include "report/StudyPages.h"
#include "tools/milman-report/Batch.h"
#include "tools/milman-report/Console.h"
#include "tools/milman-report/Inputs.h"
#include "tools/milman-report/TableFiles.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace batch {
namespace {

struct TGroup {
    std::string Label;
    std::vector<analysis::TRespondent> Records;
};

// What the reading of the inputs came to, for the closing summary.
struct TReadCounts {
    std::size_t Read = 0;
    std::size_t LeftOut = 0;
    std::size_t Skipped = 0;
};

// Reads every record of `input` into `group`; a record that cannot be read is
// reported and left out.
void ReadGroup(const std::string& input, TGroup& group, TReadCounts& counts, TConsole& console) {
    const TInputList inputs = EnumerateInputs({input}, false);
    for (const std::string& note : inputs.Notes) {
        console.Message(note);
    }
    for (const std::string& refused : inputs.Refused) {
        console.Message(refused);
    }
    counts.LeftOut += inputs.Refused.size();
    counts.Skipped += inputs.Skipped;
    group.Records.reserve(inputs.Records.size());
    for (const TInputRecord& record : inputs.Records) {
        try {
            const record::TLoadedRecord loaded = record::LoadRecordFile(record.Path);
            if (const std::string note = OutsideChartsNote(record.Path, loaded.Profile);
                !note.empty()) {
                console.Message(note);
            }
            group.Records.push_back(
                analysis::MakeRespondent(record.Path, loaded.Lines, loaded.Profile));
            ++counts.Read;
        } catch (const std::exception& e) {
            console.Message(RecordFailure(record.Path, e));
            ++counts.LeftOut;
        }
    }
}

// Reads both inputs, each labelled; false when either holds no record, which
// is then reported.
bool ReadGroups(const TStudySettings& settings, std::array<TGroup, 2>& groups, TReadCounts& counts,
                TConsole& console) {
    std::array<std::string, 2> labels = {DefaultLabel(settings.Inputs[0]),
                                         DefaultLabel(settings.Inputs[1])};
    if (settings.Labels.size() == 2) {
        labels = {settings.Labels[0], settings.Labels[1]};
    } else if (labels[0] == labels[1]) {
        labels = {settings.Inputs[0], settings.Inputs[1]};
    }
    bool found = true;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i].Label = labels[i];
        ReadGroup(settings.Inputs[i], groups[i], counts, console);
        if (groups[i].Records.empty()) {
            console.Message(settings.Inputs[i] +
                            ": no results records (*.Result) read; nothing written");
            found = false;
        }
    }
    return found;
}

// One line per reason why figures of `table` are undefined, naming the scores.
template <class TComparison>
void ReportUndefined(TConsole& console, const std::string& table,
                     const std::array<TComparison, record::kProfileSize>& scores) {
    std::map<std::string, std::string> scoresByReason;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (!scores[i].Undefined.empty()) {
            std::string& names = scoresByReason[scores[i].Undefined];
            names += (names.empty() ? "" : ", ") + analysis::ScoreColumnNames()[i];
        }
    }
    for (const auto& [reason, names] : scoresByReason) {
        std::string line = table;
        line += ": figures left empty for " + names;
        line += ": " + reason;
        console.Message(line);
    }
}

report::TOutputFolder OutputFolder(const TStudySettings& settings) {
    report::TOutputFolder folder(settings.OutputFolder);
    folder.Make();
    return folder;
}

void CloseWithSummary(TConsole& console, const TReadCounts& counts) {
    console.Summary(SummaryText(counts.Read, "read", counts.LeftOut, counts.Skipped));
}

} // namespace

std::string DefaultLabel(const std::string& input) {
    fs::path path = fs::path(input).lexically_normal();
    if (path.filename().empty()) {
        path = path.parent_path();
    }
    std::error_code error;
    if (fs::is_directory(path, error)) {
        const std::string name = path.filename().string();
        return name.empty() || name == "." || name == ".."
                   ? fs::absolute(path, error).lexically_normal().filename().string()
                   : name;
    }
    return record::RecordBaseName(path.string());
}

int RunCompare(const TStudySettings& settings, std::FILE* messages) {
    const report::TOutputFolder folder = OutputFolder(settings);
    TConsole console(messages, false, settings.Summary, 0);
    std::array<TGroup, 2> groups;
    TReadCounts counts;
    if (!ReadGroups(settings, groups, counts, console)) {
        CloseWithSummary(console, counts);
        return 1;
    }
    const TGroup& a = groups[0];
    const TGroup& b = groups[1];
    const analysis::TGroupComparisons comparisons =
        analysis::CompareAllScores(a.Records, b.Records);
    ReportUndefined(console, std::string(report::kCompareStem) + " table", comparisons.Scores);

    const analysis::TTableOptions options{settings.CodesOnly};
    const analysis::TScoreStatistics statisticsA = analysis::StatisticsOf(a.Records);
    const analysis::TScoreStatistics statisticsB = analysis::StatisticsOf(b.Records);
    const analysis::TTable compare = analysis::CompareTable(comparisons);
    const analysis::TTable scores =
        analysis::GroupsScoresTable({a.Label, a.Records}, {b.Label, b.Records}, options);
    const analysis::TTable summary =
        analysis::GroupsSummaryTable(a.Label, statisticsA, b.Label, statisticsB);

    platform::TAtomicFileSet files;
    AddTableFiles(files, folder, report::kScoresStem, scores, settings.Formats,
                  {&summary, &compare});
    AddCsv(files, folder.File(report::kSummaryStem, "csv"), summary);
    AddTableFiles(files, folder, report::kCompareStem, compare, settings.Formats);
    if (settings.Pdf) {
        report::TComparePage page;
        page.LabelA = QString::fromStdString(a.Label);
        page.LabelB = QString::fromStdString(b.Label);
        page.Comparisons = &comparisons;
        page.Printed = QDateTime::currentDateTime();
        AddPdf(files, folder.Pdf(report::kCompareStem), report::RenderComparePdf(page));
    }
    files.Commit();
    CloseWithSummary(console, counts);
    return counts.LeftOut == 0 ? 0 : 1;
}

int RunRetest(const TStudySettings& settings, std::FILE* messages) {
    const report::TOutputFolder folder = OutputFolder(settings);
    TConsole console(messages, false, settings.Summary, 0);
    std::array<TGroup, 2> sessions;
    TReadCounts counts;
    if (!ReadGroups(settings, sessions, counts, console)) {
        CloseWithSummary(console, counts);
        return 1;
    }
    const std::vector<analysis::TRespondent>& first = sessions[0].Records;
    const std::vector<analysis::TRespondent>& second = sessions[1].Records;
    const analysis::TPairing pairing = analysis::PairByCode(first, second);
    for (const analysis::TPairing::TDuplicate& duplicate : pairing.Duplicates) {
        const auto& records = duplicate.Session == 1 ? first : second;
        std::string files;
        for (std::size_t index : duplicate.Indexes) {
            files += (files.empty() ? "" : ", ") + records[index].File;
        }
        console.Message("code " + duplicate.Code + " appears " +
                        std::to_string(duplicate.Indexes.size()) + " times in session " +
                        std::to_string(duplicate.Session) + " (" + files + "); left out");
        // Read, but left out: the summary counts each record once.
        counts.LeftOut += duplicate.Indexes.size();
        counts.Read -= duplicate.Indexes.size();
    }
    if (!pairing.Unpaired.empty()) {
        console.Message(std::to_string(pairing.Unpaired.size()) +
                        " records have no partner by code in the other session (" +
                        std::string(report::kUnpairedStem) + ".csv)");
    }
    if (pairing.Pairs.empty()) {
        console.Message("no code is found in both sessions");
    }
    const analysis::TPairedComparisons comparisons =
        analysis::CompareAllPairs(first, second, pairing);
    ReportUndefined(console, std::string(report::kRetestStem) + " table", comparisons.Scores);

    analysis::TScoreStatistics statistics1;
    analysis::TScoreStatistics statistics2;
    for (const analysis::TPairing::TPair& pair : pairing.Pairs) {
        statistics1.Add(first[pair.First].Profile);
        statistics2.Add(second[pair.Second].Profile);
    }
    const analysis::TTableOptions options{settings.CodesOnly};
    const analysis::TTable retest = analysis::RetestTable(comparisons);
    const analysis::TTable scores = analysis::PairsScoresTable(first, second, pairing, options);
    const analysis::TTable summary =
        analysis::GroupsSummaryTable("1", statistics1, "2", statistics2, "session");
    const analysis::TTable changes = analysis::ChangesTable(first, second, pairing, options);
    const analysis::TTable unpaired = analysis::UnpairedTable(first, second, pairing, options);

    platform::TAtomicFileSet files;
    AddTableFiles(files, folder, report::kScoresStem, scores, settings.Formats,
                  {&summary, &retest});
    AddCsv(files, folder.File(report::kSummaryStem, "csv"), summary);
    AddTableFiles(files, folder, report::kRetestStem, retest, settings.Formats);
    AddCsv(files, folder.File(report::kChangesStem, "csv"), changes);
    AddCsv(files, folder.File(report::kUnpairedStem, "csv"), unpaired);
    if (settings.Pdf) {
        report::TRetestPage page;
        page.Label1 = QString::fromStdString(sessions[0].Label);
        page.Label2 = QString::fromStdString(sessions[1].Label);
        page.Comparisons = &comparisons;
        page.Printed = QDateTime::currentDateTime();
        AddPdf(files, folder.Pdf(report::kRetestStem), report::RenderRetestPdf(page));
    }
    files.Commit();
    CloseWithSummary(console, counts);
    return counts.LeftOut == 0 && !pairing.Pairs.empty() ? 0 : 1;
}

} // namespace batch
