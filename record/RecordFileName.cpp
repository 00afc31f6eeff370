/*
 * Decides by name which files are results records and finds them under a folder tree without
 * opening any. A name counts when its last path part ends in ".Result" in any letter case, after
 * at least one other character. ScanRecordFolder starts the recursion at the root. ScanFolder
 * reads one folder and hands each entry to ScanEntry, which sorts it into records, reported
 * non-records, subfolders or plain skips. Each subfolder is scanned once its parent's listing is
 * done, and every list is sorted only at the end.
 */
#include "record/RecordFileName.h"

#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>

namespace record {
namespace {

std::string_view FileNameOf(std::string_view path) {
    // Keeps what follows the prefix that FolderOf returns for the path.
    return path.substr(platform::FolderOf(std::string(path)).size());
}

// ASCII only: the ending has no other letters, and a byte of a non-ASCII
// name must never compare equal to one of them.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsInRecordEnding(std::string_view name) {
    // Rejects names no longer than the ending: ".result" (7 bytes) is refused, while "a.Result" (8
    // bytes) compares its last 7.
    if (name.size() <= kRecordEnding.size()) {
        return false;
    }
    const std::string_view ending = name.substr(name.size() - kRecordEnding.size());
    return std::equal(ending.begin(), ending.end(), kRecordEnding.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

} // namespace

bool IsRecordFileName(std::string_view path) {
    return EndsInRecordEnding(FileNameOf(path));
}

std::string RecordBaseName(std::string_view path) {
    std::string_view name = FileNameOf(path);
    if (EndsInRecordEnding(name)) {
        name.remove_suffix(kRecordEnding.size());
    }
    return std::string(name);
}

namespace {

// Looks at one entry of an open folder; `relative` is its path under the root.
void ScanEntry(const platform::TFolderReader& folder, const char* name, const std::string& relative,
               const std::string& path, TRecordFolder& scan, std::vector<std::string>& subfolders) {
    platform::TFileKind entry{};
    // This first look, with false, is the only one that marks an entry as a folder. A link to a
    // folder is therefore never descended.
    if (const int error = folder.KindOf(name, false, entry); error != 0) {
        // A failed look is reported only for names that look like records; every failure is
        // counted as skipped.
        if (IsRecordFileName(name)) {
            scan.NotRecords.push_back(path + ": " + platform::SystemErrorText(error));
        }
        ++scan.Skipped;
        return;
    }
    if (entry == platform::TFileKind::Folder) {
        subfolders.push_back(relative);
        return;
    }
    if (!IsRecordFileName(name)) {
        ++scan.Skipped;
        return;
    }
    platform::TFileKind target{};
    if (const int error = folder.KindOf(name, true, target); error != 0) {
        // ENOENT when following the entry means a dangling link.
        scan.NotRecords.push_back(path + ": " +
                                  (error == ENOENT ? std::string("a link to nothing")
                                                   : platform::SystemErrorText(error)));
        ++scan.Skipped;
        return;
    }
    if (target != platform::TFileKind::Regular) {
        scan.NotRecords.push_back(path + ": not a regular file but " + platform::KindText(target));
        ++scan.Skipped;
        return;
    }
    scan.Records.push_back(relative);
}

// Scans the folder at `relative` under `root` and the folders below it.
void ScanFolder(const std::string& root, const std::string& relative, TRecordFolder& scan) {
    // An empty relative path stands for the root, which is used exactly as given.
    const std::string path = relative.empty() ? root : JoinPath(root, relative);
    platform::TFolderReader folder(path);
    std::vector<std::string> subfolders;
    while (const char* name = folder.Next()) {
        const std::string entryRelative = relative.empty() ? name : JoinPath(relative, name);
        ScanEntry(folder, name, entryRelative, JoinPath(root, entryRelative), scan, subfolders);
    }
    // Entries read before the error are kept, and the folder is also listed as unreadable.
    if (folder.Error() != 0) {
        scan.Unreadable.push_back(path + ": " + platform::SystemErrorText(folder.Error()));
    }
    for (const std::string& subfolder : subfolders) {
        ScanFolder(root, subfolder, scan);
    }
}

} // namespace

std::string JoinPath(const std::string& folder, const std::string& relative) {
    // JoinPath("a", "b") and JoinPath("a/", "b") both give "a/b", and JoinPath("", "b") gives "b".
    if (folder.empty() || folder.back() == '/') {
        return folder + relative;
    }
    return folder + "/" + relative;
}

TRecordFolder ScanRecordFolder(const std::string& folder) {
    TRecordFolder scan;
    ScanFolder(folder, {}, scan);
    // Sorting makes the results independent of the order in which folders list their entries.
    std::sort(scan.Records.begin(), scan.Records.end());
    std::sort(scan.Unreadable.begin(), scan.Unreadable.end());
    std::sort(scan.NotRecords.begin(), scan.NotRecords.end());
    return scan;
}

} // namespace record
