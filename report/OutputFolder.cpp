#include "report/OutputFolder.h"

#include "platform/AtomicFileSet.h"
#include "platform/Descriptor.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace report {

EOutputFolderError::EOutputFolderError(std::string folder, std::string reason)
    : platform::Exception("Cannot use output folder " + folder + ": " + reason),
      folder_(std::move(folder)), reason_(std::move(reason)) {}

TOutputFolder::TOutputFolder(std::string folder) : given_(std::move(folder)), path_(given_) {
    if (!path_.empty() && path_.back() != '/') {
        path_ += '/';
    }
}

void TOutputFolder::Make() const {
    const std::string folder = path_.empty() ? "." : path_;
    std::error_code error;
    std::filesystem::create_directories(platform::FsPath(folder), error);
    if (!error && !std::filesystem::is_directory(platform::FsPath(folder), error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw EOutputFolderError(given_, error.message());
    }
    // Creating a file is the one test of writability that holds for every
    // user, root included, and on a read-only file system. A scratch file
    // leaves nothing behind whenever the process ends.
    const platform::TDescriptor probe =
        platform::CreateScratchFile(folder.back() == '/' ? folder : folder + "/", false);
    if (!probe.IsOpen()) {
        throw EOutputFolderError(given_, platform::SystemErrorText(errno));
    }
}

void TOutputFolder::MakeFor(std::string_view stem) const {
    MakeFolderOf(path_ + std::string(stem));
}

TReportPaths TOutputFolder::Report(std::string_view stem) const {
    const std::string base = path_ + std::string(stem);
    return {base + ".An.rtf", base + ".Ож.gif", base + ".Pa.gif", base + ".ЭП.gif"};
}

std::string TOutputFolder::File(std::string_view stem, std::string_view extension) const {
    std::string path = path_;
    path.append(stem).append(".").append(extension);
    return path;
}

void TOutputFolder::Commit(
    std::span<platform::TAtomicFileSet* const> units,
    const std::function<void(std::size_t, const std::exception&)>& failed) const {
    platform::CommitSets(units, path_.empty() ? "." : path_, failed);
}

void MakeFolderOf(const std::string& path) {
    const std::filesystem::path folder = platform::FsPath(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored; // shown by the file's creation, with its reason
        std::filesystem::create_directories(folder, ignored);
    }
}

namespace {

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case and with
// any ending: names that one system keeps for its devices.
bool IsDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") {
        return true;
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

std::string CodeFileName(std::string_view code) {
    constexpr std::string_view kRefused = "/\\<>:\"|?*";
    constexpr std::size_t kLongest = 100;
    std::string name;
    bool changed = code.empty() || code.find_first_not_of('.') == std::string_view::npos ||
                   code.back() == '.' || code.back() == ' ' || code.size() > kLongest ||
                   IsDeviceName(code);
    for (const char c : code.substr(0, kLongest)) {
        const auto byte = static_cast<unsigned char>(c);
        const bool refused =
            byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos;
        name += refused ? '_' : c;
        changed = changed || refused;
    }
    if (!changed) {
        return name;
    }
    // FNV-1a over the code's bytes.
    std::uint32_t hash = 2166136261U;
    for (const char c : code) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    // A cut inside a UTF-8 sequence leaves no half character behind.
    if (code.size() > kLongest) {
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
            name.pop_back();
        }
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) {
            name.pop_back();
        }
    }
    return name + "~" + digits;
}

std::string HistoryPageStem(std::string_view code) {
    return std::string(kHistoryStem) + "/" + CodeFileName(code);
}

} // namespace report
