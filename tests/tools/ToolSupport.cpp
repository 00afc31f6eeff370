#include "tests/tools/ToolSupport.h"

#include "platform/TextEncoding.h"
#include "tables/Csv.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

namespace toolsupport {

namespace {

// The entries of this process's environment, "NAME=value".
std::vector<std::string> OwnEnvironment() {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    return environment;
}

// Null-terminated pointers to `words`, for execve; valid while `words` is.
std::vector<char*> CStrings(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& w : words) {
        pointers.push_back(w.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the program with `arguments` in `folder` and `environment`, in a child
// that `spawn` makes (fork or forkpty), and gives its exit status, or 128 +
// the signal that ended it. In the child, `setUpStreams` runs first (false:
// the child ends with 127, as when the program cannot start); in this process,
// `whileRunning` runs before the child is waited for, to read what it shows.
// argv and envp are built before the fork, so the child only opens, duplicates
// descriptors and execs.
int RunProgram(const fs::path& folder, const std::vector<std::string>& arguments,
               std::vector<std::string> environment, const std::function<pid_t()>& spawn,
               const std::function<bool()>& setUpStreams,
               const std::function<void()>& whileRunning) {
    std::vector<std::string> words = {MILMAN_REPORT_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = CStrings(words);
    const std::vector<char*> envp = CStrings(environment);
    const pid_t pid = spawn();
    if (pid == 0) {
        if (!setUpStreams() || ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    whileRunning();
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TRun RunTool(const fs::path& folder, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment;
    for (std::string& entry : OwnEnvironment()) {
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(std::move(entry));
        }
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

    const fs::path outPath = folder / ".run-stdout";
    const fs::path errPath = folder / ".run-stderr";
    const auto toFiles = [&outPath, &errPath] {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        return out >= 0 && err >= 0 && ::dup2(out, STDOUT_FILENO) >= 0 &&
               ::dup2(err, STDERR_FILENO) >= 0;
    };
    TRun run;
    run.Status = RunProgram(folder, arguments, std::move(environment), ::fork, toFiles, [] {});
    run.Out = ReadAll(outPath);
    run.Err = ReadAll(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

TRun RunOnTerminal(const fs::path& folder, const std::vector<std::string>& arguments) {
    TRun run;
    int master = -1;
    const auto onTerminal = [&master] { return ::forkpty(&master, nullptr, nullptr, nullptr); };
    // The terminal already is the child's standard streams.
    const auto asItIs = [] { return true; };
    const auto readTerminal = [&master, &run] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break; // EIO once the program has ended
            }
            run.Out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(master);
    };
    run.Status = RunProgram(folder, arguments, OwnEnvironment(), onTerminal, asItIs, readTerminal);
    return run;
}

std::vector<std::string> TerminalLines(const std::string& shown) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown.compare(i, 3, "\033[K") == 0) {
            i += 2;
        } else if (shown.compare(i, 2, "\r\n") == 0) {
            lines.emplace_back();
            ++i;
        } else if (shown[i] == '\n') {
            lines.emplace_back();
        } else if (shown[i] == '\r') {
            lines.back().clear();
        } else {
            lines.back() += shown[i];
        }
    }
    if (lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    EXPECT_EQ(text.substr(0, 3), tables::kUtf8Bom);
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 3; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(rows.back().empty() && field.empty()) << "the last row lacks its CR LF";
    rows.pop_back();
    return rows;
}

std::string PdfText(const fs::path& pdf) {
    return RunShell("pdftotext -layout " + ShellQuote(pdf.string()) + " - 2>/dev/null").Out;
}

} // namespace toolsupport
