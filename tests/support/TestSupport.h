// What the test suites share: a temporary folder per test, reading a whole
// file back, running a shell command, and the sample respondent's profile.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh, empty folder under the system's temporary folder, named after the
// process and the running test so that suites running in parallel never share
// one. It is removed with everything in it when the object goes, whatever
// permissions a test left on what is inside.
class TTempFolder {
public:
    TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    ~TTempFolder();

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// `text` as one word of a shell command line.
std::string ShellQuote(const std::string& text);

// Whether a program of this name is on the PATH.
bool ProgramExists(const std::string& name);

// What a shell command did: its exit status (-1 when it did not exit of
// itself) and its standard output.
struct TShellRun {
    int Status = -1;
    std::string Out;
};

// Runs `command` with /bin/sh; its standard error goes where the test's own
// goes, unless the command redirects it. Fails the test when no shell starts.
TShellRun RunShell(const std::string& command);

// The sample respondent's thirty-two scores, in the record's reading order:
// general life ideal and real, work/study ideal and real (seven scales each),
// then the four emotional scores, as the sample record's score columns read.
inline constexpr std::array<std::int32_t, 32> kSampleProfile = {
    6,  9, 8,  8, 3,  8,  8, // general life, ideal
    6,  6, 6,  7, 9,  4,  9, // general life, real
    8,  6, 8,  6, 3,  11, 4, // work/study, ideal
    7,  3, 12, 7, 10, 6,  8, // work/study, real
    10, 4, 8,  8};           // emotional

} // namespace testsupport
