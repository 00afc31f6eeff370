#include "report/OutputFolder.h"

#include "platform/AtomicFileSet.h"

#include <filesystem>
#include <system_error>

namespace report {

TOutputFolder::TOutputFolder(std::string folder) : path_(std::move(folder)) {
    if (!path_.empty() && path_.back() != '/') {
        path_ += '/';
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
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored; // shown by the file's creation, with its reason
        std::filesystem::create_directories(folder, ignored);
    }
}

} // namespace report
