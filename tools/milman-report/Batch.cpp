#include "tools/milman-report/Batch.h"

#include "analysis/ScoreNames.h"
#include "analysis/Tables.h"
#include "platform/AtomicFileSet.h"
#include "platform/System.h"
#include "platform/TextEncoding.h"
#include "record/Record.h"
#include "report/OutputFolder.h"
#include "report/ReportPage.h"
#include "report/Save.h"
#include "report/StudyPages.h"
#include "study/ReadRecords.h"
#include "study/ReferenceGroup.h"
#include "study/Study.h"
#include "tools/milman-report/ChartPictures.h"
#include "tools/milman-report/Console.h"
#include "tools/milman-report/Inputs.h"
#include "tools/milman-report/ReportWriter.h"
#include "tools/milman-report/Study.h"
#include "tools/milman-report/TableFiles.h"
#include "tools/milman-report/WorkPool.h"

#include <QDateTime>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

namespace milman_report {
namespace {

// The stems of the tables of each record's profile figures and of its
// standing in the reference group.
constexpr std::string_view kFiguresStem = "figures";
constexpr std::string_view kStandingStem = "standing";

// Why figures of a score's standing are undefined, with the figures each
// reason leaves empty (analysis::TScoreStanding): told once a run, naming the
// scores, rather than once per record.
struct TUndefinedReason {
    const char* Figures;
    const char* Reason;
};
constexpr std::array<TUndefinedReason, 3> kUndefinedReasons = {{
    {"ref_mean, ref_sd, z, t, pr, normal_t, sten and ch_below",
     "no record in the reference group besides the respondent's own"},
    {"ref_sd, z, t, sten and ch_below", "fewer than 2 records in the reference group"},
    {"z, t, sten and ch_below", "no spread in the reference group"},
}};

// Per reason, the scores it applies to: bit i for score i.
using TUndefinedScores = std::array<std::uint32_t, kUndefinedReasons.size()>;
static_assert(record::kProfileSize <= 32, "a score a bit");

void AddUndefined(const analysis::TStanding& standing, TUndefinedScores& undefined) {
    for (std::size_t i = 0; i < standing.size(); ++i) {
        const analysis::TScoreStanding& s = standing[i];
        const std::uint32_t bit = std::uint32_t{1} << i;
        if (s.RefN == 0) {
            undefined[0] |= bit;
        } else if (s.RefN == 1) {
            undefined[1] |= bit;
        } else if (!s.Z) {
            undefined[2] |= bit;
        }
    }
}

// "standing: z, t, sten and ch_below left empty for Ea, Fs: no spread in the
// reference group", one line per reason that applies.
void ReportUndefined(TConsole& console, const TUndefinedScores& undefined) {
    for (std::size_t r = 0; r < undefined.size(); ++r) {
        std::string names;
        for (std::size_t i = 0; i < record::kProfileSize; ++i) {
            if ((undefined[r] >> i & 1U) != 0) {
                names += (names.empty() ? "" : ", ") + analysis::ScoreColumnNames()[i];
            }
        }
        if (!names.empty()) {
            console.Message(std::string("standing: ") + kUndefinedReasons[r].Figures +
                            " left empty for " + names + ": " + kUndefinedReasons[r].Reason);
        }
    }
}

// A record's end: its files written but not yet in place (Error empty), or
// left out.
struct TOutcome {
    std::string Error;
    std::string Note;   // scores the charts cannot show
    std::string Unread; // what of the identification line was not read, naming the file
    std::unique_ptr<platform::TAtomicFileSet> Files;
    analysis::TRespondent Respondent;
    // With a reference group: the member that is this record's own file, and
    // why figures of its standing are undefined.
    std::optional<std::size_t> Member;
    TUndefinedScores Undefined{};
};

// Reads and draws one record and writes its files beside their targets, on
// whichever thread runs it; the caller commits them. A record whose texts the
// scores table's formats cannot hold is left out before anything is written.
// With a reference group, the record's standing in it goes onto its page.
TOutcome Report(const report::TOutputFolder& outputFolder, const TInputRecord& input,
                TChartPicturesPool& drawers, const TBatchSettings& settings,
                const study::TReferenceGroup* reference) {
    TOutcome outcome;
    try {
        const record::TLoadedRecord record = record::LoadRecordFile(input.Path);
        const QString identification =
            QString::fromStdString(platform::Cp1251ToUtf8(record.Lines.at(1)));
        analysis::TRespondent respondent =
            analysis::MakeRespondent(input.Path, record.Lines, record.Profile);
        if (const std::string why = analysis::TextsTooLong(
                respondent, analysis::TTableOptions{settings.CodesOnly}, settings.Formats);
            !why.empty()) {
            outcome.Error = input.Path + ": " + why;
            return outcome;
        }
        std::optional<analysis::TStanding> standing;
        if (reference != nullptr) {
            outcome.Member = reference->MemberOf(input.Path);
            standing = reference->StandingOf(record.Profile, outcome.Member);
            AddUndefined(*standing, outcome.Undefined);
        }
        // The drawer is kept until its pictures have been encoded and let go:
        // it then draws the next record on those pictures again, instead of
        // on copies of its backgrounds (ChartRenderer.h).
        const TChartPicturesPool::TLease drawer = drawers.Borrow();
        TReportPictures pictures = drawer->Draw(record.Profile, identification);

        outputFolder.MakeFor(input.OutputStem);
        const report::TReportPaths paths = outputFolder.Report(input.OutputStem);
        auto files = std::make_unique<platform::TAtomicFileSet>();
        AddRecordReport(*files, paths,
                        TRecordReport{RecordReportText(record.Lines), std::move(pictures)});
        if (settings.Pdf) {
            report::TReportPage page;
            page.Lines = record.Lines;
            page.Profile = record.Profile;
            page.FileName = QString::fromStdString(input.Path);
            page.Printed = QDateTime::currentDateTime();
            if (reference != nullptr) {
                page.Standing = standing;
                page.ReferenceName = reference->Name();
                // The n the figures were worked out from: without the record's own
                // file when it is one of the group, as the desktop's page says.
                page.ReferenceCount = standing->front().RefN;
            }
            AddPdf(*files, outputFolder.Pdf(input.OutputStem), report::RenderPdfReport(page));
        }
        outcome.Files = std::move(files);
        if (!respondent.Id.Unread.empty()) {
            outcome.Unread = input.Path + ": " + respondent.Id.Unread;
        }
        outcome.Respondent = std::move(respondent);
        outcome.Note = OutsideChartsNote(input.Path, record.Profile);
    } catch (const std::exception& e) {
        outcome.Error = RecordFailure(input.Path, e);
    }
    return outcome;
}

// How many records may be on their way at once: enough that the workers never
// wait while this thread syncs half of them, few enough that their open
// temporaries (up to five each) stay well within the limit of open files and
// the number that an interruption removes.
std::size_t RecordWindow(int jobs) {
    std::size_t window = std::clamp<std::size_t>(16 * static_cast<std::size_t>(jobs), 64, 512);
    if (const std::optional<std::size_t> files = platform::OpenFileLimit()) {
        const std::size_t fit = *files > 64 ? (*files - 64) / 6 : 0;
        window = std::clamp<std::size_t>(fit, 2, window);
    }
    return window;
}

// Faults in this thread's working memory up front, in large pages where the
// system allows them. A drawing thread draws and encodes in the same few
// megabytes (about 8) all run long, and on a virtual machine the first touch
// of each small page costs some 10 µs: page by page, its first record cost as
// much as twenty others, and small pages slow every later one too.
void PrepareWorkerMemory() {
    constexpr std::size_t kSize = 8 << 20;
    constexpr std::uintptr_t kLargePage = 2 << 20;
    const std::unique_ptr<char[]> block(new char[kSize]);
    const auto start = reinterpret_cast<std::uintptr_t>(block.get());
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + kSize) & ~(kLargePage - 1);
    if (end > begin) {
        platform::AdviseLargePages(block.get() + (begin - start), end - begin);
    }
    // Volatile, so that the stores into a block about to be freed stay.
    volatile char* bytes = block.get();
    for (std::size_t i = 0; i < kSize; i += 4096) {
        bytes[i] = 0;
    }
}

// What the tables need of the records reported, in input order: a few hundred
// bytes a record. Their standing is worked out again as its table is written,
// rather than held: 32 figures of ten numbers each a record.
struct TReported {
    std::vector<analysis::TRespondent> Respondents;
    // With a reference group: each record's own member of it, if any.
    std::vector<std::optional<std::size_t>> Members;
    analysis::TScoreStatistics Statistics;
};

// The tables and the group profile, as one unit. A worker draws the group's
// charts: its fonts are loaded already, this thread's are not.
void WriteGroupUnit(const TBatchSettings& settings, const report::TOutputFolder& outputFolder,
                    const TReported& reported, const study::TReferenceGroup* reference,
                    TWorkPool& pool, TChartPicturesPool& drawers) {
    platform::TAtomicFileSet files;
    const analysis::TScoreStatistics& statistics = reported.Statistics;
    const analysis::TTableOptions options{settings.CodesOnly};
    study::TTableSet tables;
    const tables::TTable& scores =
        tables.Tables.emplace_back(analysis::ScoresTable(reported.Respondents, options));
    const tables::TTable& summary = tables.Tables.emplace_back(analysis::SummaryTable(statistics));
    const tables::TTable& figures =
        tables.Tables.emplace_back(analysis::FiguresTable(reported.Respondents, options));
    tables.Files = {{report::kScoresStem, {&scores, &summary}},
                    {report::kSummaryStem, {&summary}, true},
                    {kFiguresStem, {&figures}}};
    if (reference != nullptr) {
        const auto standingOf = [&reported, reference](std::size_t i) {
            return reference->StandingOf(reported.Respondents[i].Profile, reported.Members[i]);
        };
        const tables::TTable& standing = tables.Tables.emplace_back(
            analysis::StandingTable(reported.Respondents, standingOf, options));
        tables.Files.push_back({kStandingStem, {&standing}});
    }
    study::AddTableSet(files, outputFolder.Path(), tables, settings.Formats);
    pool.Submit([&] {
            const TChartPicturesPool::TLease drawer = drawers.Borrow();
            const QString foot = profile::GroupFootLine(statistics.Count());
            AddGroupPictures(files, outputFolder, drawer->DrawMeans(statistics.Means(), foot));
            if (settings.Pdf) {
                const QByteArray pdf =
                    report::RenderGroupPdf({&statistics, foot, QDateTime::currentDateTime()});
                AddPdf(files, outputFolder.Pdf(report::kGroupStem), pdf);
            }
        })
        .get();
    files.Commit();
}

} // namespace

// Kept whole: the record window, the pool, the commits and the tallies share the one loop's state.
// NOLINTNEXTLINE(readability-function-size)
int RunBatch(const TBatchSettings& settings, std::FILE* messages) {
    const report::TOutputFolder outputFolder(settings.OutputFolder);
    outputFolder.Make();
    const std::optional<study::TReferenceGroup> referenceGroup =
        ReadReference(settings.Reference, messages, "standing against ");
    const study::TReferenceGroup* reference = referenceGroup ? &*referenceGroup : nullptr;

    const TInputList inputs = EnumerateInputs(settings.Inputs);
    const std::vector<TInputRecord>& records = inputs.Records;
    TConsole console(messages, settings.Progress, settings.Summary, records.size());
    for (const std::string& refused : inputs.Refused) {
        console.Message(refused);
    }
    for (const std::string& note : inputs.Notes) {
        console.Message(note);
    }
    std::size_t leftOut = inputs.Refused.size();

    TChartPicturesPool drawers;
    TReported reported;
    reported.Respondents.reserve(records.size());
    if (reference != nullptr) {
        reported.Members.reserve(records.size());
    }
    TUndefinedScores undefined{};

    // Each record is read, drawn and written beside its targets by one task
    // of the pool, which keeps the cores busy with drawing and encoding. This
    // thread takes the results in input order and puts the records' files in
    // place, many records at a time: waiting for the disk then holds up no
    // drawing, and one sync serves them all. At most `window` records are on
    // their way (a finished one holds only its open temporaries), so memory
    // does not grow with their number. One job is this thread alone, doing
    // each task in turn.
    const int jobs = std::max(1, settings.Jobs);
    const std::size_t window = RecordWindow(jobs);
    TWorkPool pool(jobs > 1 ? jobs : 0, PrepareWorkerMemory);
    std::deque<std::future<TOutcome>> running;
    std::size_t submitted = 0;
    const auto fillWindow = [&] {
        for (; submitted < records.size() && running.size() < window; ++submitted) {
            const TInputRecord& input = records[submitted];
            running.push_back(pool.Submit([&outputFolder, &input, &drawers, &settings, reference] {
                return Report(outputFolder, input, drawers, settings, reference);
            }));
        }
    };

    std::size_t done = 0;
    std::vector<TOutcome> finished;
    fillWindow();
    while (!running.empty()) {
        // Half a window, and whatever else is ready by then.
        const std::size_t burst = std::min(running.size(), window / 2);
        // Tasks finish about in the order they were queued: waiting for the
        // last of the half window wakes this thread once for all of them,
        // instead of once per record at the cost of a worker's time slice.
        running[burst - 1].wait();
        while (finished.size() < burst ||
               (!running.empty() &&
                running.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
            finished.push_back(running.front().get());
            running.pop_front();
        }
        fillWindow();

        // The finished records' units go into place together, after one sync
        // of the output's file system for all of their files: waiting for
        // the disk once per half window instead of once per file.
        std::vector<platform::TAtomicFileSet*> units;
        std::vector<std::size_t> unitRecords;
        for (std::size_t i = 0; i < finished.size(); ++i) {
            if (finished[i].Error.empty()) {
                units.push_back(finished[i].Files.get());
                unitRecords.push_back(i);
            }
        }
        outputFolder.Commit(units, [&](std::size_t unit, const std::exception& e) {
            const std::size_t i = unitRecords[unit];
            finished[i].Error = RecordFailure(records[done + i].Path, e);
        });
        for (TOutcome& outcome : finished) {
            if (!outcome.Note.empty()) {
                console.Message(outcome.Note);
            }
            if (outcome.Error.empty()) {
                if (!outcome.Unread.empty()) {
                    console.Message(outcome.Unread);
                }
                reported.Statistics.Add(outcome.Respondent.Profile);
                reported.Respondents.push_back(std::move(outcome.Respondent));
                if (reference != nullptr) {
                    reported.Members.push_back(outcome.Member);
                }
                for (std::size_t r = 0; r < undefined.size(); ++r) {
                    undefined[r] |= outcome.Undefined[r];
                }
            } else {
                console.Message(outcome.Error);
                ++leftOut;
            }
        }
        // Once for the records that finished together, which keeps the pace
        // of the time-left estimate from one batch to the next.
        done += finished.size();
        console.Progress(done);
        finished.clear();
    }
    console.Finish(done);
    ReportUndefined(console, undefined);
    const auto closingSummary = [&] {
        console.Summary(
            SummaryText(reported.Respondents.size(), "written", leftOut, inputs.Skipped));
    };

    // A run that reported no record leaves the earlier group unit as it was.
    if (!reported.Respondents.empty()) {
        try {
            WriteGroupUnit(settings, outputFolder, reported, reference, pool, drawers);
        } catch (const std::exception& e) {
            console.Message(e.what());
            closingSummary();
            return 1;
        }
    }

    if (records.empty() && inputs.Refused.empty()) {
        console.Message("no results records (*.Result) found");
    }
    closingSummary();
    return leftOut == 0 && reported.Statistics.Count() > 0 ? 0 : 1;
}

std::optional<study::TReferenceGroup> ReadReference(const std::string& folder, std::FILE* messages,
                                                    const std::string& use) {
    if (folder.empty()) {
        return std::nullopt;
    }
    const study::TReadBatch read = study::ReadRecordFolder(folder);
    for (const study::TReadFailure& failure : read.Failures) {
        // A failure to list the folder names its path in the message.
        WriteMessage(messages, "reference group: " + (failure.File == folder
                                                          ? failure.Message
                                                          : failure.File + ": " + failure.Message));
    }
    if (read.Records.empty()) {
        throw platform::Exception("--reference " + folder +
                                  ": no results records (*.Result) read; nothing written");
    }
    study::TReferenceGroup group(study::DefaultLabel(folder), read.Records);
    WriteMessage(messages, use + study::ReferenceNote(group.Name(), group.Count()));
    return group;
}

} // namespace milman_report
