// The program's command line: milman [OPTION]... [FILE]. It is read before
// any application object exists, so that --help and --version work without a
// display; its texts are made afterwards, in the user's language.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace app {

struct TCommandLine {
    enum class TAction {
        Run,        // show the window
        Help,       // --help: the help text on standard output, status 0
        Version,    // --version: the version line on standard output, status 0
        UsageError, // wrong arguments: a message on standard error, status 2
    };
    enum class TError {
        None,
        UnknownOption,   // Argument: the option as given
        MissingValue,    // Argument: the option's name
        UnexpectedValue, // Argument: the option as given ("--help=x")
        TooManyFiles,    // Argument: the number of files given
    };

    TAction Action = TAction::Run;
    // A results file to open at start, as the system's bytes; empty for none.
    std::string File;
    // --group DIR: the folder of a group to open at start; empty for none.
    std::string GroupFolder;
    TError Error = TError::None;
    std::string Argument;

    bool operator==(const TCommandLine&) const = default;
};

// Reads the arguments that follow the program's name. Options come in any
// order before or after the file; "--" ends them, so that a file name may
// start with '-'; a lone "-" is a file name. --help and --version answer at
// once, the first of them or of an error found from the left.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts of the command line in the language of the translations installed
// into the running application (English without any).
QString HelpText();
QString VersionText();
// "milman: <what is wrong>", then how to get help; two lines, each ending in a
// line feed.
QString UsageErrorText(const TCommandLine& commandLine);

} // namespace app
