#include "tools/milman-report/Arguments.h"

#include <algorithm>
#include <charconv>
#include <getopt.h>
#include <sched.h>
#include <string_view>

namespace batch {
namespace {

constexpr int kMaxJobs = 1024;

int ParseJobs(const std::string& text) {
    int jobs = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, jobs);
    if (text.empty() || error != std::errc() || ptr != end || jobs < 1 || jobs > kMaxJobs) {
        throw EUsageError("invalid number of jobs '" + text + "' (a whole number from 1 to " +
                          std::to_string(kMaxJobs) + ")");
    }
    return jobs;
}

} // namespace

TArguments ParseArguments(int argc, char** argv) {
    static const option kLongOptions[] = {
        {"output", required_argument, nullptr, 'o'},
        {"jobs", required_argument, nullptr, 'j'},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"pdf", no_argument, nullptr, 'P'},
        {nullptr, 0, nullptr, 0},
    };
    TArguments arguments;
    // getopt keeps its state in globals: start afresh and report nothing itself.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv, ":o:j:q", kLongOptions, nullptr);
        if (c == -1) {
            break;
        }
        switch (c) {
        case 'o':
            if (*optarg == '\0') {
                throw EUsageError("the output folder name is empty");
            }
            arguments.OutputFolder = optarg;
            break;
        case 'j':
            arguments.Jobs = ParseJobs(optarg);
            break;
        case 'q':
            arguments.Quiet = true;
            break;
        case 'P':
            arguments.Pdf = true;
            break;
        case 'h':
            arguments.Help = true;
            return arguments;
        case 'V':
            arguments.Version = true;
            return arguments;
        case ':':
            // glibc sets optopt for a long option too; the word itself tells them apart.
            if (std::string_view(argv[optind - 1]).substr(0, 2) == "--") {
                throw EUsageError(std::string("option '") + argv[optind - 1] +
                                  "' requires an argument");
            }
            throw EUsageError(std::string("option requires an argument -- '") +
                              static_cast<char>(optopt) + "'");
        default:
            if (optopt != 0) {
                throw EUsageError(std::string("invalid option -- '") + static_cast<char>(optopt) +
                                  "'");
            }
            throw EUsageError(std::string("unrecognized option '") + argv[optind - 1] + "'");
        }
    }
    for (int i = optind; i < argc; ++i) {
        arguments.Inputs.emplace_back(argv[i]);
    }
    if (arguments.Inputs.empty()) {
        throw EUsageError("missing INPUT: name a .Result file or a folder");
    }
    return arguments;
}

int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return 1;
}

std::string HelpText() {
    return "Usage: milman-report [OPTION]... INPUT...\n"
           "Write the report of every results record named, as the program's Save does,\n"
           "with a table of all scores, its summary and the profile of the group.\n"
           "\n"
           "INPUT is a .Result file or a folder: every *.Result in it and below, in name\n"
           "order; their sub-folders are kept under the output folder.\n"
           "\n"
           "  -o, --output=DIR   write the reports into DIR (default: Results), created\n"
           "                     when missing\n"
           "  -j, --jobs=N       run N jobs at once (default: one per core)\n"
           "  -q, --quiet        show no progress line\n"
           "      --pdf          also write BASE.pdf, the report page of each record, and\n"
           "                     group.pdf, the group's mean profile and summary\n"
           "      --help         display this help and exit\n"
           "      --version      output version information and exit\n"
           "\n"
           "DIR receives, per record, BASE.An.rtf, BASE.Ож.gif, BASE.Pa.gif and BASE.ЭП.gif\n"
           "(BASE is the file name without .Result); then scores.csv (one row per record\n"
           "reported, in input order), summary.csv (n, mean, sd, min, median and max of\n"
           "each score) and group.Ож.gif, group.Pa.gif and group.ЭП.gif (the group's mean\n"
           "scores).\n"
           "\n"
           "Exit status: 0 when every record was reported, 1 when any was left out or\n"
           "none was found, 2 for a usage error.\n"
           "\n"
           "Example: milman-report -o Reports Data/\n";
}

std::string VersionText() {
    return std::string("milman-report (Milman) ") + MILMAN_VERSION + "\n";
}

} // namespace batch
