#include "tools/milman-report/Study.h"

#include "analysis/ScoreNames.h"
#include "analysis/Tables.h"
#include "platform/AtomicFileSet.h"
#include "platform/FileIdentity.h"
#include "platform/FileNames.h"
#include "record/Record.h"
#include "report/OutputFolder.h"
#include "report/StudyPages.h"
#include "study/ReadRecords.h"
#include "study/Study.h"
#include "tools/milman-report/Batch.h"
#include "tools/milman-report/Console.h"
#include "tools/milman-report/Inputs.h"
#include "tools/milman-report/Reliability.h"
#include "tools/milman-report/TableFiles.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace milman_report {
namespace {

using study::TGroup;

// What the reading of the inputs came to, for the closing summary.
struct TReadCounts {
    std::size_t Read = 0;
    std::size_t LeftOut = 0;
    std::size_t Skipped = 0;
};

// The two inputs of a study, expanded into their records, and their labels.
struct TStudyInputs {
    std::array<TInputList, 2> Lists;
    std::array<std::string, 2> Labels;
};

// Fails with EUsageError when a record is in both inputs: the same file,
// however it is named (the same folder twice, one inside the other, a link).
// Its records would count in both groups, which are to be independent.
void RefuseSharedRecords(const std::array<TInputList, 2>& lists, const std::string& groups) {
    std::array<std::vector<std::string>, 2> paths;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (const TInputRecord& record : lists[i].Records) {
            paths[i].push_back(record.Path);
        }
    }
    const study::TSharedFiles shared = study::SharedFiles(paths[0], paths[1]);
    if (shared.Count == 0) {
        return;
    }
    const std::string named = shared.First == shared.Second
                                  ? shared.First + " is"
                                  : shared.First + " and " + shared.Second + ", the same file, are";
    throw EUsageError(
        named + " in both " + groups +
        (shared.Count > 1 ? ", and " + std::to_string(shared.Count - 1) + " more" : "") +
        ": a record can be in one of them only");
}

// The records of both inputs and their labels; fails with EUsageError when
// the inputs share a record. `groups` names the inputs in a message.
TStudyInputs ExpandInputs(const TStudySettings& settings, const std::string& groups) {
    TStudyInputs inputs;
    const std::vector<std::string> labels = study::Labels(settings.Inputs, settings.Labels);
    inputs.Labels = {labels[0], labels[1]};
    for (std::size_t i = 0; i < inputs.Lists.size(); ++i) {
        inputs.Lists[i] = EnumerateInputs({settings.Inputs[i]}, false);
    }
    RefuseSharedRecords(inputs.Lists, groups);
    return inputs;
}

// Reads every record of `inputs` into `group`; a record that cannot be read,
// or whose texts the tables' formats cannot hold, is reported and left out.
void ReadGroup(const TStudySettings& settings, const TInputList& inputs, TGroup& group,
               TReadCounts& counts, TConsole& console) {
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
        study::TReadRecord read = study::ReadRecord(record.Path);
        if (!read.Respondent) {
            console.Message(record.Path + ": " + read.Failure->Message);
            ++counts.LeftOut;
            continue;
        }
        if (const std::string note = OutsideChartsNote(record.Path, read.Respondent->Profile);
            !note.empty()) {
            console.Message(note);
        }
        if (const std::string why = analysis::TextsTooLong(
                *read.Respondent, analysis::TTableOptions{settings.CodesOnly}, settings.Formats);
            !why.empty()) {
            console.Message(record.Path + ": " + why);
            ++counts.LeftOut;
            continue;
        }
        group.Records.push_back(std::move(*read.Respondent));
        // Read, but not all of its identification line.
        if (read.Failure) {
            console.Message(record.Path + ": " + read.Failure->Message);
        }
        ++counts.Read;
    }
}

// Reads both inputs, each labelled; false when either holds no record, which
// is then reported.
bool ReadGroups(const TStudySettings& settings, const TStudyInputs& inputs,
                std::array<TGroup, 2>& groups, TReadCounts& counts, TConsole& console) {
    bool found = true;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i].Label = inputs.Labels[i];
        ReadGroup(settings, inputs.Lists[i], groups[i], counts, console);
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

// "a/x.Result, a/y.Result": the files of `records` at `indexes`.
std::string FilesOf(const std::vector<analysis::TRespondent>& records,
                    const std::vector<std::size_t>& indexes) {
    std::string files;
    for (std::size_t index : indexes) {
        files += (files.empty() ? "" : ", ") + records[index].File;
    }
    return files;
}

// One line per code found more than once within a compare group, naming the
// files. The records stay in: the groups are compared as given, but one
// respondent counted twice is worth a word.
void ReportRepeatedCodes(TConsole& console, const std::array<TGroup, 2>& groups) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const analysis::TRepeatedCode& repeated : analysis::RepeatedCodes(groups[g].Records)) {
            console.Message("code " + repeated.Code + " appears " +
                            std::to_string(repeated.Indexes.size()) + " times in group " +
                            (g == 0 ? "A" : "B") + " (" +
                            FilesOf(groups[g].Records, repeated.Indexes) + "); each is counted");
        }
    }
}

// The lines of a pairing: each code found twice in one session (whose records
// are then left out, and no longer count as read), and how many records were
// left without a pair.
void ReportPairing(TConsole& console, const analysis::TPairing& pairing,
                   const std::array<const TGroup*, 2>& sessions, TReadCounts& counts) {
    for (const analysis::TPairing::TDuplicate& duplicate : pairing.Duplicates) {
        console.Message(
            "code " + duplicate.Code + " appears " + std::to_string(duplicate.Indexes.size()) +
            " times in session " + std::to_string(duplicate.Session) + " (" +
            FilesOf(sessions[duplicate.Session - 1]->Records, duplicate.Indexes) + "); left out");
        counts.LeftOut += duplicate.Indexes.size();
        counts.Read -= duplicate.Indexes.size();
    }
    if (pairing.Pairs.empty()) {
        console.Message("no code is found once in each session: no pairs; nothing written");
    } else if (!pairing.Unpaired.empty()) {
        console.Message(std::to_string(pairing.Unpaired.size()) +
                        " records have no partner by code in the other session (" +
                        std::string(report::kUnpairedStem) + ".csv gives each one's reason)");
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

// Leaves out a record that an earlier input named already (the same file by
// another name, a folder given twice): it would count as a session of its own.
void DropRepeatedFiles(TInputList& inputs, TConsole& console, TReadCounts& counts) {
    std::map<platform::TFileIdentity, std::string> seen;
    std::vector<TInputRecord> kept;
    for (TInputRecord& record : inputs.Records) {
        if (const auto identity = platform::FileIdentity(record.Path)) {
            if (const auto [it, added] = seen.emplace(*identity, record.Path); !added) {
                console.Message(record.Path + ": the same file as " + it->second + "; read once");
                ++counts.Skipped;
                continue;
            }
        }
        kept.push_back(std::move(record));
    }
    inputs.Records = std::move(kept);
}

// "a/1.Result, b/1.Result": the files of `records` at `indexes`, joined with
// "and" before the last.
std::string FileList(const std::vector<analysis::TRespondent>& records,
                     const std::vector<std::size_t>& indexes) {
    std::string files;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        files += i == 0 ? "" : i + 1 == indexes.size() ? " and " : ", ";
        files += records[indexes[i]].File;
    }
    return files;
}

void ReportHistoryNotes(TConsole& console, const std::vector<analysis::TRespondent>& records,
                        const analysis::THistories& histories) {
    for (const analysis::THistoryNote& note : histories.Notes) {
        const std::string files = FileList(records, note.Indexes);
        const bool one = note.Indexes.size() == 1;
        if (note.Kind == analysis::THistoryNote::TKind::SameDate) {
            console.Message("code " + note.Code + ": " + files + " have the same test date (" +
                            note.Tested + "); ordered by file name");
        } else {
            console.Message("code " + note.Code + ": " + files + (one ? " has" : " have") +
                            " no test date that can be read; put last" +
                            (one ? "" : ", by file name"));
        }
    }
}

// Where a history's SDs and reliabilities came from: for the tables' labels
// and, in Russian, for the pages.
struct TReliabilitySource {
    std::string Tables;
    QString Page;
};

TReliabilitySource SourceOf(const TStudySettings& settings,
                            const study::TReferenceGroup* reference) {
    const std::string file = platform::Utf8Path(platform::FsPath(settings.Rci).filename());
    if (reference == nullptr) {
        return {"SD and r_xx from " + file,
                QStringLiteral("из таблицы ") + QString::fromStdString(file)};
    }
    return {
        "SD from " + file + " or, where it gives none, from the " +
            study::ReferenceNote(reference->Name(), reference->Count()) + "; r_xx from " + file,
        QStringLiteral("SD — из таблицы %1 или, где её нет, из группы: %2; r_xx — из таблицы %1")
            .arg(QString::fromStdString(file), QString::fromStdString(study::ReferenceNoteRussian(
                                                   reference->Name(), reference->Count())))};
}

// Adds history/<code>.pdf for each history to `files`.
void AddHistoryPages(platform::TAtomicFileSet& files, const report::TOutputFolder& folder,
                     const std::vector<analysis::TRespondent>& records,
                     const analysis::THistories& histories,
                     const analysis::TReliabilities& reliabilities, const QString& source,
                     const TStudySettings& settings) {
    folder.MakeFor(report::HistoryPageStem("x"));
    report::THistoryPage page;
    page.Records = records;
    page.Reliabilities = &reliabilities;
    page.ReliabilitySource = source;
    page.CodesOnly = settings.CodesOnly;
    page.Printed = QDateTime::currentDateTime();
    for (const analysis::THistory& history : histories.Histories) {
        page.History = &history;
        AddPdf(files, folder.Pdf(report::HistoryPageStem(history.Code)),
               report::RenderHistoryPdf(page));
    }
}

} // namespace

int RunCompare(const TStudySettings& settings, std::FILE* messages) {
    const TStudyInputs inputs = ExpandInputs(settings, "groups");
    const report::TOutputFolder folder = OutputFolder(settings);
    TConsole console(messages, false, settings.Summary, 0);
    std::array<TGroup, 2> groups;
    TReadCounts counts;
    if (!ReadGroups(settings, inputs, groups, counts, console)) {
        CloseWithSummary(console, counts);
        return 1;
    }
    ReportRepeatedCodes(console, groups);
    const study::TComparison comparison =
        study::CompareGroups(std::move(groups[0]), std::move(groups[1]));
    ReportUndefined(console, std::string(report::kCompareStem) + " table",
                    comparison.Scores.Scores);

    const study::TTableSet tables =
        study::CompareTables(comparison, analysis::TTableOptions{settings.CodesOnly});
    platform::TAtomicFileSet files;
    study::AddTableSet(files, folder.Path(), tables, settings.Formats);
    if (settings.Pdf) {
        AddPdf(files, folder.Pdf(report::kCompareStem),
               report::RenderComparePdf({&comparison, QDateTime::currentDateTime()}));
    }
    files.Commit();
    CloseWithSummary(console, counts);
    return counts.LeftOut == 0 ? 0 : 1;
}

int RunRetest(const TStudySettings& settings, std::FILE* messages) {
    const TStudyInputs inputs = ExpandInputs(settings, "sessions");
    const report::TOutputFolder folder = OutputFolder(settings);
    TConsole console(messages, false, settings.Summary, 0);
    std::array<TGroup, 2> sessions;
    TReadCounts counts;
    if (!ReadGroups(settings, inputs, sessions, counts, console)) {
        CloseWithSummary(console, counts);
        return 1;
    }
    const study::TRetest retest =
        study::CompareSessions(std::move(sessions[0]), std::move(sessions[1]));
    ReportPairing(console, retest.Pairing, {&retest.First, &retest.Second}, counts);
    // A run that pairs nothing writes nothing: empty tables would replace
    // those of an earlier run.
    if (retest.Pairing.Pairs.empty()) {
        CloseWithSummary(console, counts);
        return 1;
    }
    ReportUndefined(console, std::string(report::kRetestStem) + " table", retest.Scores.Scores);

    const study::TTableSet tables =
        study::RetestTables(retest, analysis::TTableOptions{settings.CodesOnly});
    platform::TAtomicFileSet files;
    study::AddTableSet(files, folder.Path(), tables, settings.Formats);
    if (settings.Pdf) {
        AddPdf(
            files, folder.Pdf(report::kRetestStem),
            report::RenderRetestPdf({&retest, QDateTime::currentDateTime(), settings.CodesOnly}));
    }
    files.Commit();
    CloseWithSummary(console, counts);
    return counts.LeftOut == 0 ? 0 : 1;
}

int RunHistory(const TStudySettings& settings, std::FILE* messages) {
    const std::optional<study::TReferenceGroup> reference =
        ReadReference(settings.Reference, messages, "SD where --rci gives none from ");
    const TReliabilitySource source = SourceOf(settings, reference ? &*reference : nullptr);
    analysis::TReliabilities reliabilities;
    if (!settings.Rci.empty()) {
        reliabilities = ReadReliabilities(settings.Rci, reference ? reference->Sds() : TGroupSds{});
    }
    TInputList inputs = EnumerateInputs(settings.Inputs, false);
    const report::TOutputFolder folder = OutputFolder(settings);
    TConsole console(messages, false, settings.Summary, 0);
    TReadCounts counts;
    DropRepeatedFiles(inputs, console, counts);
    TGroup group;
    ReadGroup(settings, inputs, group, counts, console);
    const std::vector<analysis::TRespondent>& records = group.Records;
    const analysis::THistories histories = analysis::HistoriesOf(records);
    ReportHistoryNotes(console, records, histories);
    // A run without a history writes nothing: empty tables would replace
    // those of an earlier run.
    if (histories.Histories.empty()) {
        console.Message(records.empty()
                            ? "no results records (*.Result) read; nothing written"
                            : "no code is found in two or more records: no history; nothing "
                              "written");
        CloseWithSummary(console, counts);
        return 1;
    }
    const study::TTableSet tables =
        study::HistoryTables(records, histories, reliabilities, source.Tables,
                             analysis::TTableOptions{settings.CodesOnly});
    platform::TAtomicFileSet files;
    study::AddTableSet(files, folder.Path(), tables, settings.Formats);
    if (settings.Pdf) {
        AddHistoryPages(files, folder, records, histories, reliabilities, source.Page, settings);
    }
    files.Commit();
    CloseWithSummary(console, counts);
    return counts.LeftOut == 0 ? 0 : 1;
}

} // namespace milman_report
