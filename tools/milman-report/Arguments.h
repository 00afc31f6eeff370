// The command line of milman-report, GNU style: short and long options, options
// and inputs in any order, "--" ending the options.
#pragma once

#include "platform/Exceptions.h"

#include <string>
#include <vector>

namespace batch {

// A command line that cannot be obeyed; the message says why, without the
// program name. The program exits with status 2.
class EUsageError : public platform::Exception {
    using Exception::Exception;
};

struct TArguments {
    std::string OutputFolder = "Results";
    int Jobs = 0; // 0: one per core the program may run on
    bool Quiet = false;
    bool Pdf = false; // also the report page of each record and of the group as PDF
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Inputs;
};

// Parses argv. --help and --version end the parse: nothing else is checked.
// Fails with EUsageError for an unknown option, a missing or bad option value,
// or no INPUT.
TArguments ParseArguments(int argc, char** argv);

// The number of cores this process may run on (at least 1).
int AvailableCores();

std::string HelpText();
std::string VersionText();

} // namespace batch
