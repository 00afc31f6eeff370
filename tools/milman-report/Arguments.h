// The command line of milman-report, GNU style: short and long options, options
// and inputs in any order, "--" ending the options.
#pragma once

#include "platform/Exceptions.h"
#include "tables/Table.h"

#include <string>
#include <vector>

namespace milman_report {

// A command line that cannot be obeyed; the message says why, without the
// program name. The program exits with status 2.
class EUsageError : public platform::Exception {
    using Exception::Exception;
};

// What a run does: the reports of every record (with the scores table and the
// group profile), or only the tables and pages of two groups compared, of
// two sessions compared, or of each respondent's history over the sessions,
// or the records made from a table of typed-in scores.
enum class TMode { Reports, Compare, Retest, History, RecordsFrom };

// The files the tables are written as.
using TFormats = tables::TTableFormats;

struct TArguments {
    std::string OutputFolder = "Results";
    int Jobs = 0; // 0: one per core the program may run on
    bool Quiet = false;
    bool Pdf = false; // also the report page of each record and of the group as PDF
    TMode Mode = TMode::Reports;
    std::vector<std::string> Labels; // --labels: two names, or none
    TFormats Formats;
    bool CodesOnly = false; // tables and study pages without names
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Inputs;
    std::string RecordsFrom; // --records-from: the table the records are made from
    std::string Reference;   // --reference: the folder of a local reference group
    std::string Rci;         // --rci: the reliability table of --history
};

// Parses argv. --help and --version end the parse: nothing else is checked.
// Fails with EUsageError for an unknown option, a missing or bad option value
// (two equal --labels among them), no INPUT, or other than two INPUTs for
// --compare and --retest; and for --records-from with an INPUT, without -o,
// or with an option about reports or tables (--pdf, --format, --codes-only,
// --labels); and for --reference with --compare, --retest, --history or
// --records-from, --labels with --history, and --rci without it.
TArguments ParseArguments(int argc, char** argv);

// The number of cores this process may run on (at least 1).
int AvailableCores();

// Every long option's name, without "--", in the order --help lists them.
std::vector<std::string> OptionNames();

std::string HelpText();
std::string VersionText();

} // namespace milman_report
