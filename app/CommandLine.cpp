/*
 * Reads the arguments in one pass from the left, gathering every non-option argument as a file and
 * stopping at the first --help, --version or error. Stop returns a fresh record, so a file or
 * group folder read before that point is dropped. The texts live in TCommandLineTexts, so that
 * they are translated under one context; they are built when asked for, after translations can be
 * installed. The argc/argv overload skips the program's name and hands the rest to the vector
 * overload.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>

#include <string_view>

namespace app {
namespace {

// The translation context of the command line's texts.
class TCommandLineTexts {
    // This gives the class a static tr under the context "CommandLine", so these strings are
    // looked up there without the class being a QObject.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    static QString Help() {
        return tr("Usage: milman [OPTION]... [FILE]\n"
                  "Show one respondent's results of V. E. Milman's motivational-structure\n"
                  "questionnaire: the general-life and work/study profiles, the emotional\n"
                  "scores and the record's text. FILE is a results record (*.Result) to open\n"
                  "at start.\n"
                  "\n"
                  "      --group=DIR  also open the group window on the records in DIR and\n"
                  "                   its sub-folders\n"
                  "      --help       display this help and exit\n"
                  "      --version    output version information and exit\n"
                  "      --           end the options (for a file name that starts with '-')\n"
                  "\n"
                  "The program speaks the system's language (LANGUAGE, LC_ALL, LC_MESSAGES,\n"
                  "LANG): Russian, otherwise English. The questionnaire's charts and report\n"
                  "pages are in Russian in every language.\n"
                  "\n"
                  "Exit status: 0 when the window is closed, 1 without a display, 2 for wrong\n"
                  "arguments.\n"
                  "\n"
                  "The reports of many records at once, without a window: milman-report.\n");
    }

    static QString Error(const TCommandLine& commandLine) {
        // Argument holds the system's bytes, so it is decoded in the local encoding.
        const QString argument = QString::fromLocal8Bit(commandLine.Argument);
        switch (commandLine.Error) {
        case TCommandLine::TError::UnknownOption:
            return tr("unrecognized option '%1'").arg(argument);
        case TCommandLine::TError::MissingValue:
            return tr("option '%1' requires an argument").arg(argument);
        case TCommandLine::TError::UnexpectedValue:
            return tr("option '%1' doesn't allow an argument").arg(argument);
        case TCommandLine::TError::TooManyFiles:
            // For TooManyFiles, Argument is the count: three files give "takes one results file,
            // not 3".
            return tr("takes one results file, not %1").arg(argument);
        case TCommandLine::TError::None:
            break;
        }
        // TError::None yields an empty text; UsageErrorText still adds the "milman: " prefix and
        // the hint.
        return {};
    }

    static QString TryHelp() { return tr("Try 'milman --help' for more information."); }
};

// Only Action, Error and Argument are set; the error defaults to None, as for Help and Version.
TCommandLine Stop(TCommandLine::TAction action, TCommandLine::TError error = {},
                  std::string argument = {}) {
    TCommandLine stopped;
    stopped.Action = action;
    stopped.Error = error;
    stopped.Argument = std::move(argument);
    return stopped;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    using TAction = TCommandLine::TAction;
    using TError = TCommandLine::TError;
    TCommandLine parsed;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" or an empty argument is shorter than two characters and so counts as a file,
        // as does everything after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.emplace_back(argument);
            continue;
        }
        // "--name=value" gives the value in the same argument.
        const std::size_t equals = argument.find('=');
        // Without '=', npos as the length takes the whole argument as the name.
        const std::string_view name = argument.substr(0, equals);
        // A value after '=' is taken only for a double dash: "-g=x" is named "-g" and ends as an
        // unknown option.
        const bool hasValue = equals != std::string_view::npos && argument.starts_with("--");
        if (argument == "--") {
            optionsEnded = true;
        } else if (name == "--help" || name == "--version") {
            if (hasValue) {
                return Stop(TAction::UsageError, TError::UnexpectedValue, std::string(name));
            }
            // Later arguments are never read: "--help --bogus" shows the help, while "--bogus
            // --help" is a usage error.
            return Stop(name == "--help" ? TAction::Help : TAction::Version);
        } else if (name == "--group") {
            if (hasValue) {
                parsed.GroupFolder = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value even when it starts with '-': "--group
                // --help" names the folder "--help".
                parsed.GroupFolder = arguments[++i];
            } else {
                return Stop(TAction::UsageError, TError::MissingValue, std::string(name));
            }
            // An empty value, as in "--group=", is refused like a missing one.
            if (parsed.GroupFolder.empty()) {
                return Stop(TAction::UsageError, TError::MissingValue, std::string(name));
            }
        } else {
            // The error keeps the whole argument, any "=value" included.
            return Stop(TAction::UsageError, TError::UnknownOption, std::string(argument));
        }
    }
    if (files.size() > 1) {
        return Stop(TAction::UsageError, TError::TooManyFiles, std::to_string(files.size()));
    }
    if (!files.empty()) {
        parsed.File = files.front();
    }
    return parsed;
}

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Index 0 is the program's name, so reading starts at 1.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]); // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    }
    return ParseCommandLine(arguments);
}

QString HelpText() {
    return TCommandLineTexts::Help();
}

QString VersionText() {
    // MILMAN_VERSION must expand to a string literal for this concatenation to compile.
    return QStringLiteral("milman (Milman) " MILMAN_VERSION "\n");
}

QString UsageErrorText(const TCommandLine& commandLine) {
    return QStringLiteral("milman: ") + TCommandLineTexts::Error(commandLine) + QLatin1Char('\n') +
           TCommandLineTexts::TryHelp() + QLatin1Char('\n');
}

} // namespace app
