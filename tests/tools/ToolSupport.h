// What the tests of milman-report share: records written as the program reads
// them, the program run as a user runs it, and its tables and pages read back.
#pragma once

#include "record/Record.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace toolsupport {

using testsupport::ReadAll;

using testsupport::RandomProfile;
using testsupport::RecordText;
using testsupport::WriteAll;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the program in `folder` with no display: DISPLAY and WAYLAND_DISPLAY
// unset, plus `extraEnvironment` ("NAME=value").
TRun RunTool(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extraEnvironment = {});

// Runs the program in `folder` with its standard streams on a terminal, as a
// user who watches it does; Out is what the terminal showed (both streams).
TRun RunOnTerminal(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

// The lines a terminal shows at last for `shown`: a line redrawn after "\r"
// counts as what it was redrawn to, "\033[K" and "\r\n" line ends dropped.
std::vector<std::string> TerminalLines(const std::string& shown);

// RFC 4180 rows of a table (after its byte-order mark).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

// The text of a PDF file as pdftotext reads it; empty when it cannot.
std::string PdfText(const std::filesystem::path& pdf);

using testsupport::ProgramExists;
using testsupport::RunShell;
using testsupport::ShellQuote;
using testsupport::TShellRun;

// Each test in a fresh temporary folder, removed afterwards.
class TToolTest : public ::testing::Test {
protected:
    testsupport::TTempFolder temporary_;
    const std::filesystem::path& folder = temporary_.Path();
};

} // namespace toolsupport
