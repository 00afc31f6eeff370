// The milman-report command: reads the options, then writes the report of
// every results record named, drawn off the screen by several jobs, with the
// scores table, its summary and the group's mean profile; with --compare or
// --retest, only the tables and pages that compare two groups, or two sessions
// of the same respondents; with --records-from, the records of a table of
// typed-in scores.
#include "chart/CarriedFonts.h"
#include "platform/AtomicFileSet.h"
#include "platform/System.h"
#include "tools/milman-report/Arguments.h"
#include "tools/milman-report/Batch.h"
#include "tools/milman-report/Console.h"
#include "tools/milman-report/RecordsFrom.h"
#include "tools/milman-report/Study.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Qt's debug and warning notes (a missing runtime folder, and the like) are no
// business of the user of a command-line tool; its own messages stay the only
// lines on standard error. Critical and fatal ones still show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& /*context*/,
                     const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        milman_report::WriteMessage(stderr, message.toLocal8Bit().toStdString());
    }
}

// A command line that cannot be obeyed: the reason and where to read more;
// exit status 2.
int UsageError(const milman_report::EUsageError& error) {
    milman_report::WriteMessage(stderr, error.what());
    std::fputs("Try 'milman-report --help' for more information.\n", stderr);
    return 2;
}

// The jobs that run: more than two for each processor only add memory (each
// holds its own drawing surfaces and encoder) and gain nothing.
int JobsToRun(int requested) {
    const int cores = milman_report::AvailableCores();
    if (requested <= 0) {
        return cores;
    }
    const int most = 2 * cores;
    if (requested > most) {
        std::fprintf(stderr,
                     "milman-report: using %d jobs instead of %d, twice the %d processor%s\n", most,
                     requested, cores, cores == 1 ? "" : "s");
        return most;
    }
    return requested;
}

// The records of a table of typed-in scores; the exit status.
int MakeRecords(const milman_report::TArguments& arguments) {
    milman_report::TRecordsFromSettings records;
    records.Table = arguments.RecordsFrom;
    records.OutputFolder = arguments.OutputFolder;
    records.Summary = !arguments.Quiet && platform::StandardErrorIsTerminal();
    try {
        return milman_report::RunRecordsFrom(records, stderr);
    } catch (const std::exception& e) {
        milman_report::WriteMessage(stderr, e.what());
        return 1;
    }
}

// A run of a study: two groups or two sessions compared, or the histories;
// the exit status.
int RunStudy(const milman_report::TArguments& arguments, bool watched) {
    milman_report::TStudySettings study;
    study.OutputFolder = arguments.OutputFolder;
    study.Inputs = arguments.Inputs;
    study.Labels = arguments.Labels;
    study.Formats = arguments.Formats;
    study.CodesOnly = arguments.CodesOnly;
    study.Pdf = arguments.Pdf;
    study.Summary = watched;
    study.Rci = arguments.Rci;
    study.Reference = arguments.Reference;
    try {
        switch (arguments.Mode) {
        case milman_report::TMode::Compare:
            return milman_report::RunCompare(study, stderr);
        case milman_report::TMode::Retest:
            return milman_report::RunRetest(study, stderr);
        default:
            return milman_report::RunHistory(study, stderr);
        }
    } catch (const milman_report::EUsageError& e) {
        return UsageError(e);
    } catch (const std::exception& e) {
        milman_report::WriteMessage(stderr, e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // A closed standard error must not end the run: the files are what
    // matters, and the exit status still tells the outcome.
    platform::IgnoreBrokenPipes();
    // Every record on its way keeps a few files open, and the common default
    // limit of 1,024 is soon reached by many jobs.
    platform::RaiseOpenFileLimit();
    // What an output folder's recovery leaves alone is told as any other
    // message, its file names' control characters shown escaped.
    platform::SetRecoveryNotes(
        [](const std::string& note) { milman_report::WriteMessage(stderr, note); });
    // Every record allocates and frees the same few megabytes (chart images,
    // encoder buffers). By default the allocator hands such blocks back to the
    // system when they are freed, and the next record faults them in again,
    // page by page: that cost more than drawing the record, and it grows with
    // the jobs. Kept, they are a working set of fixed size.
    platform::KeepFreedMemory();
    milman_report::TArguments arguments;
    try {
        arguments = milman_report::ParseArguments(argc, argv);
    } catch (const milman_report::EUsageError& e) {
        return UsageError(e);
    }
    if (arguments.Help) {
        std::fputs(milman_report::HelpText().c_str(), stdout);
        return 0;
    }
    if (arguments.Version) {
        std::fputs(milman_report::VersionText().c_str(), stdout);
        return 0;
    }

    // Making records draws nothing: no Qt at all.
    if (arguments.Mode == milman_report::TMode::RecordsFrom) {
        return MakeRecords(arguments);
    }

    // All drawing happens off the screen: no display is needed or used.
    platform::SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    chart::LoadCarriedFonts(QCoreApplication::applicationDirPath());

    // The progress line and the closing summary are for a user who watches.
    const bool watched = !arguments.Quiet && platform::StandardErrorIsTerminal();
    if (arguments.Mode != milman_report::TMode::Reports) {
        return RunStudy(arguments, watched);
    }

    milman_report::TBatchSettings settings;
    settings.OutputFolder = arguments.OutputFolder;
    settings.Jobs = JobsToRun(arguments.Jobs);
    settings.Progress = watched;
    settings.Summary = watched;
    settings.Inputs = arguments.Inputs;
    settings.Pdf = arguments.Pdf;
    settings.Formats = arguments.Formats;
    settings.CodesOnly = arguments.CodesOnly;
    settings.Reference = arguments.Reference;
    try {
        return milman_report::RunBatch(settings, stderr);
    } catch (const std::exception& e) {
        milman_report::WriteMessage(stderr, e.what());
        return 1;
    }
}
