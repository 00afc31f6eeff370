// The command line: the parser's table, the language chosen from the user's
// list, and the real program answering --help, --version and wrong arguments
// without a display.
#include "app/CommandLine.h"
#include "app/Translations.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using app::TCommandLine;
using TAction = TCommandLine::TAction;
using TError = TCommandLine::TError;

// Fields left out default to empty file and group, no error and empty argument, so each case names
// only what differs. The whole structure is then compared with ==.
TCommandLine Expect(TAction action, std::string file = {}, std::string group = {},
                    TError error = TError::None, std::string argument = {}) {
    TCommandLine expected;
    expected.Action = action;
    expected.File = std::move(file);
    expected.GroupFolder = std::move(group);
    expected.Error = error;
    expected.Argument = std::move(argument);
    return expected;
}

// The first --help, --version or error from the left decides. "-h" is unknown and "--helpme" is
// not taken as an abbreviation. "--group" takes the next argument even if it looks like an option,
// and an empty value counts as missing. For too many files the argument is their count, and files
// after "--" count too.
TEST(CommandLine, ReadsOptionsAndTheFile) {
    const struct {
        std::vector<std::string> arguments;
        TCommandLine expected;
    } cases[] = {
        {{}, Expect(TAction::Run)},
        {{"a.Result"}, Expect(TAction::Run, "a.Result")},
        {{"-"}, Expect(TAction::Run, "-")},
        {{"--help"}, Expect(TAction::Help)},
        {{"--version"}, Expect(TAction::Version)},
        // The first of --help, --version or an error from the left answers.
        {{"a.Result", "--help", "--bogus"}, Expect(TAction::Help)},
        {{"--version", "--help"}, Expect(TAction::Version)},
        {{"--bogus", "--help"},
         Expect(TAction::UsageError, {}, {}, TError::UnknownOption, "--bogus")},
        {{"-h"}, Expect(TAction::UsageError, {}, {}, TError::UnknownOption, "-h")},
        {{"--help=yes"}, Expect(TAction::UsageError, {}, {}, TError::UnexpectedValue, "--help")},
        {{"--helpme"}, Expect(TAction::UsageError, {}, {}, TError::UnknownOption, "--helpme")},
        // "--" ends the options: what follows is a file, whatever it looks like.
        {{"--", "--help"}, Expect(TAction::Run, "--help")},
        {{"--", "-x.Result"}, Expect(TAction::Run, "-x.Result")},
        {{"--", "--"}, Expect(TAction::Run, "--")},
        {{"--group", "Teachers", "a.Result"}, Expect(TAction::Run, "a.Result", "Teachers")},
        {{"a.Result", "--group=dir with blanks"},
         Expect(TAction::Run, "a.Result", "dir with blanks")},
        {{"--group", "--help"}, Expect(TAction::Run, {}, "--help")}, // a value, as getopt takes it
        {{"--group"}, Expect(TAction::UsageError, {}, {}, TError::MissingValue, "--group")},
        {{"--group="}, Expect(TAction::UsageError, {}, {}, TError::MissingValue, "--group")},
        {{"a.Result", "b.Result"}, Expect(TAction::UsageError, {}, {}, TError::TooManyFiles, "2")},
        {{"a.Result", "--", "-b"}, Expect(TAction::UsageError, {}, {}, TError::TooManyFiles, "2")},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            // Each argument is quoted in the failure message so that blanks and empty arguments
            // stay visible.
            shown += " '" + argument + "'";
        }
        EXPECT_EQ(app::ParseCommandLine(c.arguments), c.expected) << "milman" << shown;
    }
}

// The first line of each text names the problem, for example the file count 3. The second line
// always points to --help.
TEST(CommandLine, UsageErrorsSayWhatIsWrongAndWhereHelpIs) {
    const std::string tryHelp = "Try 'milman --help' for more information.\n";
    const struct {
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {{"--bogus"}, "milman: unrecognized option '--bogus'\n" + tryHelp},
        {{"--group"}, "milman: option '--group' requires an argument\n" + tryHelp},
        {{"--version=2"}, "milman: option '--version' doesn't allow an argument\n" + tryHelp},
        {{"a", "b", "c"}, "milman: takes one results file, not 3\n" + tryHelp},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::UsageErrorText(app::ParseCommandLine(c.arguments)).toStdString(), c.text);
    }
}

// A region after '-' or '_' and the letter case are ignored, so "RU" and "ru_RU" both give "ru". A
// language that is neither shipped nor English is skipped. English, "C" or an empty list gives the
// empty string, which means the source texts.
TEST(Translations, TheFirstLanguageThatIsEnglishOrShippedDecides) {
    const QStringList shipped{"ru"};
    const struct {
        QStringList uiLanguages;
        const char* chosen;
    } cases[] = {
        {{"ru-RU"}, "ru"},        {{"ru_RU"}, "ru"}, {{"RU"}, "ru"},
        {{"en-US", "ru-RU"}, ""}, // English first: the source texts
        {{"de-DE", "ru"}, "ru"},  // German is not shipped; Russian is the next choice
        {{"uk-UA"}, ""},          {{"C"}, ""},       {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::ChosenLanguage(c.uiLanguages, shipped), QString::fromLatin1(c.chosen))
            << c.uiLanguages.join(QLatin1Char(':')).toStdString();
    }
    EXPECT_EQ(app::ShippedLanguages(), shipped) << "the Russian translation is built in";
}

struct TRun {
    // -1 remains when the process did not exit normally, for example when a signal ended it.
    int Status = -1;
    std::string Stdout;
    std::string Stderr;
};

// The program run as from a terminal without a graphical session.
TRun RunMilman(const std::string& environment, const std::string& arguments) {
    const testsupport::TTempFolder folder;
    const auto out = folder.Path() / "stdout";
    const auto err = folder.Path() / "stderr";
    // env -u clears the display variables and the locale overrides, so only the case's own
    // environment decides. `environment` and `arguments` are inserted unquoted, so the shell
    // splits them into words: "-- --help" becomes two arguments. Output goes to files, which are
    // read back afterwards.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL "
                                "-u LC_MESSAGES " +
                                environment + " " + testsupport::ShellQuote(MILMAN_PATH) + " " +
                                arguments + " >" + testsupport::ShellQuote(out.string()) + " 2>" +
                                testsupport::ShellQuote(err.string());
    // std::system returns a wait status, which WIFEXITED and WEXITSTATUS decode.
    const int status = std::system(command.c_str()); // NOLINT(concurrency-mt-unsafe)
    TRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Stdout = testsupport::ReadAll(out);
    run.Stderr = testsupport::ReadAll(err);
    return run;
}

// Help and version exit with 0, usage errors with 2, and a missing display with 1. Messages are in
// Russian when LANG or LANGUAGE asks for it.
TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    // LANGUAGE is set empty so that LANG alone chooses the language. The case with LANGUAGE=ru
    // shows that it wins over LANG=C.UTF-8.
    const std::string english = "LANG=C.UTF-8 LANGUAGE=";
    // The messages' language from LANG; the character set from LC_CTYPE, since
    // the machine need not have the Russian locale installed.
    const std::string russian = "LANG=ru_RU.UTF-8 LC_CTYPE=C.UTF-8 LANGUAGE=";
    const struct {
        std::string environment;
        std::string arguments;
        int status;
        std::string stdoutStart;
        std::string stderrStart;
    } cases[] = {
        {english, "--help", 0, "Usage: milman [OPTION]... [FILE]\n", ""},
        {english, "a.Result --help", 0, "Usage: milman", ""},
        {english, "--version", 0, "milman (Milman) " MILMAN_VERSION "\n", ""},
        {english, "--bogus", 2, "", "milman: unrecognized option '--bogus'\n"},
        {english, "a.Result --group", 2, "", "milman: option '--group' requires an argument\n"},
        // After "--", --help is a file name: the program wants its window.
        {english, "-- --help", 1, "", "milman: cannot open the display"},
        {"LANG=C.UTF-8 LANGUAGE=ru", "--help", 0, "Использование: milman [ПАРАМЕТР]... [ФАЙЛ]\n",
         ""},
        {russian, "--bogus", 2, "", "milman: неизвестный параметр «--bogus»\n"},
        {russian, "", 1, "", "milman: нет доступа к экрану"},
        {russian, "--version", 0, "milman (Milman) " MILMAN_VERSION "\n", ""},
    };
    for (const auto& c : cases) {
        const TRun run = RunMilman(c.environment, c.arguments);
        const std::string shown = c.environment + " milman " + c.arguments;
        EXPECT_EQ(run.Status, c.status) << shown << "\n" << run.Stderr;
        // Only the start of each output is compared. substr on a shorter string returns all of it,
        // so short or missing output fails the comparison.
        EXPECT_EQ(run.Stdout.substr(0, c.stdoutStart.size()), c.stdoutStart) << shown;
        EXPECT_EQ(run.Stderr.substr(0, c.stderrStart.size()), c.stderrStart) << shown;
        // A success must write nothing to stderr, and a failure nothing to stdout.
        if (c.status == 0) {
            EXPECT_TRUE(run.Stderr.empty()) << shown << ": " << run.Stderr;
        } else {
            EXPECT_TRUE(run.Stdout.empty()) << shown << ": " << run.Stdout;
        }
    }
}

} // namespace
