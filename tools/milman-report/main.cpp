// milman-report [OPTION]... INPUT...: the reports of many results records at
// once, drawn offscreen, with a scores table, its summary and the group
// profile; or, with --compare or --retest, the tables and page that compare
// two groups or two sessions.
#include "tools/milman-report/Arguments.h"
#include "tools/milman-report/Batch.h"
#include "tools/milman-report/Study.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <unistd.h>

namespace {

// Qt's debug and warning notes (a missing runtime folder, and the like) are no
// business of the user of a command-line tool; its own messages stay the only
// lines on standard error. Critical and fatal ones still show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& /*context*/,
                     const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "milman-report: %s\n", message.toLocal8Bit().constData());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Every record allocates and frees the same few megabytes (chart images,
    // encoder buffers). By default the allocator hands such blocks back to the
    // system when they are freed, and the next record faults them in again,
    // page by page: that cost more than drawing the record, and it grows with
    // the jobs. Kept, they are a working set of fixed size.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    batch::TArguments arguments;
    try {
        arguments = batch::ParseArguments(argc, argv);
    } catch (const batch::EUsageError& e) {
        std::fprintf(stderr,
                     "milman-report: %s\nTry 'milman-report --help' for more information.\n",
                     e.what());
        return 2;
    }
    if (arguments.Help) {
        std::fputs(batch::HelpText().c_str(), stdout);
        return 0;
    }
    if (arguments.Version) {
        std::fputs(batch::VersionText().c_str(), stdout);
        return 0;
    }

    // All drawing happens off the screen: no display is needed or used.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    // The progress line and the closing summary are for a user who watches.
    const bool watched = !arguments.Quiet && ::isatty(STDERR_FILENO) == 1;
    if (arguments.Mode != batch::TMode::Reports) {
        batch::TStudySettings study;
        study.OutputFolder = arguments.OutputFolder;
        study.Inputs = arguments.Inputs;
        study.Labels = arguments.Labels;
        study.Formats = arguments.Formats;
        study.CodesOnly = arguments.CodesOnly;
        study.Pdf = arguments.Pdf;
        study.Summary = watched;
        try {
            return arguments.Mode == batch::TMode::Compare ? batch::RunCompare(study, stderr)
                                                           : batch::RunRetest(study, stderr);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "milman-report: %s\n", e.what());
            return 1;
        }
    }

    batch::TBatchSettings settings;
    settings.OutputFolder = arguments.OutputFolder;
    settings.Jobs = arguments.Jobs > 0 ? arguments.Jobs : batch::AvailableCores();
    settings.Progress = watched;
    settings.Summary = watched;
    settings.Inputs = arguments.Inputs;
    settings.Pdf = arguments.Pdf;
    settings.Formats = arguments.Formats;
    settings.CodesOnly = arguments.CodesOnly;
    try {
        return batch::RunBatch(settings, stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "milman-report: %s\n", e.what());
        return 1;
    }
}
