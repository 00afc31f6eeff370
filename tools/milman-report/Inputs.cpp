#include "tools/milman-report/Inputs.h"

#include "record/RecordFileName.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace batch {
namespace {

// The relative path of a record under its folder, without its ".Result" ending
// (in whatever case it is spelt).
std::string StemOf(const std::string& relative) {
    return relative.substr(0, relative.size() - record::kRecordEnding.size());
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + relative;
    }
    return folder + "/" + relative;
}

class TCollector {
public:
    TCollector(TInputList& list, bool forReports) : list_(list), forReports_(forReports) {}

    void Add(std::string path, std::string stem) {
        if (!forReports_) {
            list_.Records.push_back({std::move(path), std::move(stem)});
            return;
        }
        if (stem == kGroupStem) {
            list_.Refused.push_back(path + ": refused: its report would take the name of the " +
                                    "group profile (" + stem + ".*)");
            return;
        }
        const auto [it, added] = takenBy_.emplace(stem, path);
        if (!added) {
            list_.Refused.push_back(path + ": refused: " + it->second +
                                    " already takes the report name " + stem);
            return;
        }
        list_.Records.push_back({std::move(path), std::move(stem)});
    }

    void AddFolder(const std::string& folder) {
        std::vector<std::string> found; // relative paths
        std::error_code error;
        fs::recursive_directory_iterator it(folder, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code statusError;
            // The scan goes into a folder (not through a link to one).
            if (it->is_directory(statusError) && !it->is_symlink(statusError)) {
                continue;
            }
            // A link to a record is taken as the record.
            if (!record::IsRecordFileName(it->path().filename().string()) ||
                !it->is_regular_file(statusError)) {
                ++list_.Skipped;
                continue;
            }
            found.push_back(it->path().lexically_relative(folder).generic_string());
        }
        if (error) {
            list_.Refused.push_back(folder + ": " + error.message());
        }
        std::sort(found.begin(), found.end());
        for (const std::string& relative : found) {
            Add(JoinPath(folder, relative), StemOf(relative));
        }
    }

private:
    TInputList& list_;
    bool forReports_;
    std::map<std::string, std::string> takenBy_; // output stem -> the record that takes it
};

} // namespace

TInputList EnumerateInputs(const std::vector<std::string>& inputs, bool forReports) {
    TInputList list;
    TCollector collector(list, forReports);
    for (const std::string& input : inputs) {
        struct stat info {};
        if (::stat(input.c_str(), &info) != 0) {
            list.Refused.push_back(input + ": " + std::strerror(errno));
        } else if (S_ISDIR(info.st_mode)) {
            collector.AddFolder(input);
        } else if (S_ISREG(info.st_mode)) {
            collector.Add(input, record::RecordBaseName(input));
        } else {
            list.Refused.push_back(input + ": not a regular file or a folder");
        }
    }
    return list;
}

} // namespace batch
