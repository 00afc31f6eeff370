#include "record/RecordFileName.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace record {
namespace {

std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// ASCII only: the ending has no other letters, and a byte of a non-ASCII
// name must never compare equal to one of them.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsInRecordEnding(std::string_view name) {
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

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a special file";
}

// Looks at one entry of an open folder; `relative` is its path under the root.
void ScanEntry(int folderFd, const char* name, const std::string& relative, const std::string& path,
               TRecordFolder& scan, std::vector<std::string>& subfolders) {
    struct stat entry {};
    if (::fstatat(folderFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (IsRecordFileName(name)) {
            scan.NotRecords.push_back(path + ": " + platform::SystemErrorText(errno));
        }
        ++scan.Skipped;
        return;
    }
    if (S_ISDIR(entry.st_mode)) {
        subfolders.push_back(relative);
        return;
    }
    if (!IsRecordFileName(name)) {
        ++scan.Skipped;
        return;
    }
    struct stat target {};
    if (::fstatat(folderFd, name, &target, 0) != 0) {
        const int error = errno;
        scan.NotRecords.push_back(path + ": " +
                                  (error == ENOENT ? std::string("a link to nothing")
                                                   : platform::SystemErrorText(error)));
        ++scan.Skipped;
        return;
    }
    if (!S_ISREG(target.st_mode)) {
        scan.NotRecords.push_back(path + ": not a regular file but " + KindOf(target.st_mode));
        ++scan.Skipped;
        return;
    }
    scan.Records.push_back(relative);
}

// Scans the folder at `relative` under `root` and the folders below it.
void ScanFolder(const std::string& root, const std::string& relative, TRecordFolder& scan) {
    const std::string path = relative.empty() ? root : JoinPath(root, relative);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder) {
        scan.Unreadable.push_back(path + ": " + platform::SystemErrorText(errno));
        return;
    }
    std::vector<std::string> subfolders;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0) {
                scan.Unreadable.push_back(path + ": " + platform::SystemErrorText(errno));
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string entryRelative = relative.empty() ? name : JoinPath(relative, name);
        ScanEntry(::dirfd(folder.get()), entry->d_name, entryRelative,
                  JoinPath(root, entryRelative), scan, subfolders);
    }
    for (const std::string& subfolder : subfolders) {
        ScanFolder(root, subfolder, scan);
    }
}

} // namespace

std::string JoinPath(const std::string& folder, const std::string& relative) {
    if (folder.empty() || folder.back() == '/') {
        return folder + relative;
    }
    return folder + "/" + relative;
}

TRecordFolder ScanRecordFolder(const std::string& folder) {
    TRecordFolder scan;
    ScanFolder(folder, {}, scan);
    std::sort(scan.Records.begin(), scan.Records.end());
    std::sort(scan.Unreadable.begin(), scan.Unreadable.end());
    std::sort(scan.NotRecords.begin(), scan.NotRecords.end());
    return scan;
}

} // namespace record
