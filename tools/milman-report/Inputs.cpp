/*
 * EnumerateInputs sorts each command-line input by its kind. A folder goes through
 * record::ScanRecordFolder, and each record found gets its relative path, without the ending, as
 * its output stem. A regular file gets record::RecordBaseName as its stem. TCollector appends
 * everything to the one TInputList. When reports are made, it refuses any record whose stem is the
 * group profile's or was already taken, so the first input in command-line order keeps a stem.
 */
#include "tools/milman-report/Inputs.h"

#include "platform/FileSystem.h"
#include "record/RecordFileName.h"
#include "report/OutputFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace milman_report {
namespace {

// The relative path of a record under its folder, without its ".Result" ending
// (in whatever case it is spelt).
std::string StemOf(const std::string& relative) {
    // Only the length of the ending is cut, so its case does not matter: "sub/x.RESULT" gives
    // "sub/x".
    return relative.substr(0, relative.size() - record::kRecordEnding.size());
}

class TCollector {
public:
    TCollector(TInputList& list, bool forReports) : list_(list), forReports_(forReports) {}

    void Add(std::string path, std::string stem) {
        if (!forReports_) {
            list_.Records.push_back({std::move(path), std::move(stem)});
            return;
        }
        if (stem == report::kGroupStem) {
            list_.Refused.push_back(path + ": refused: its report would take the name of the " +
                                    "group profile (" + stem + ".*)");
            return;
        }
        // emplace keeps an existing entry, so the earlier record keeps the stem and the later one
        // is refused. Stems are compared byte for byte.
        const auto [it, added] = takenBy_.emplace(stem, path);
        if (!added) {
            list_.Refused.push_back(path + ": refused: " + it->second +
                                    " already takes the report name " + stem);
            return;
        }
        list_.Records.push_back({std::move(path), std::move(stem)});
    }

    void AddFolder(const std::string& folder) {
        const record::TRecordFolder scan = record::ScanRecordFolder(folder);
        // Unreadable subfolders are refused, but the records the scan did find are still added.
        list_.Refused.insert(list_.Refused.end(), scan.Unreadable.begin(), scan.Unreadable.end());
        list_.Notes.insert(list_.Notes.end(), scan.NotRecords.begin(), scan.NotRecords.end());
        list_.Skipped += scan.Skipped;
        for (const std::string& relative : scan.Records) {
            Add(record::JoinPath(folder, relative), StemOf(relative));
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
        platform::TFileKind kind{};
        // A nonzero value is an error number that strerror turns into the reason.
        if (const int error = platform::KindOf(input, kind); error != 0) {
            list.Refused.push_back(input + ": " + std::strerror(error));
        } else if (kind == platform::TFileKind::Folder) {
            collector.AddFolder(input);
        } else if (kind == platform::TFileKind::Regular) {
            // Here the name is not checked for the record ending.
            collector.Add(input, record::RecordBaseName(input));
        } else {
            list.Refused.push_back(input + ": not a regular file or a folder");
        }
    }
    return list;
}

} // namespace milman_report
