#include "platform/SetJournal.h"

#include "platform/AtomicFileSet.h"
#include "platform/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>

namespace platform {
namespace {

// Fields end in a NUL byte, which no path holds: "milman-set 1", then "T",
// temporary, target for each file ("X" drops the last one again), then "C"
// and one size per file.
constexpr std::string_view kHeader{"milman-set 1\0", 13};

std::string Field(std::string_view text) {
    std::string field(text);
    field.push_back('\0');
    return field;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    std::string cwd(PATH_MAX, '\0');
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        return path;
    }
    cwd.resize(std::char_traits<char>::length(cwd.c_str()));
    return cwd + "/" + path;
}

struct TJournalFile {
    std::string Temporary;
    std::string Target;
    std::int64_t Size = -1; // known once sealed
};

struct TJournalContent {
    bool HasHeader = false;
    bool Sealed = false;
    std::vector<TJournalFile> Files;
};

TJournalContent Parse(const std::string& bytes) {
    TJournalContent content;
    if (bytes.compare(0, kHeader.size(), kHeader) != 0) {
        return content;
    }
    content.HasHeader = true;
    std::vector<std::string_view> fields;
    std::string_view rest(bytes);
    rest.remove_prefix(kHeader.size());
    // A field without its NUL was cut short by the end of the process.
    for (std::size_t end = rest.find('\0'); end != std::string_view::npos; end = rest.find('\0')) {
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    std::size_t i = 0;
    for (;;) {
        if (i + 2 < fields.size() && fields[i] == "T") {
            content.Files.push_back({std::string(fields[i + 1]), std::string(fields[i + 2])});
            i += 3;
        } else if (i < fields.size() && fields[i] == "X" && !content.Files.empty()) {
            content.Files.pop_back();
            i += 1;
        } else {
            break;
        }
    }
    if (i < fields.size() && fields[i] == "C" && fields.size() - i - 1 == content.Files.size()) {
        content.Sealed = true;
        for (std::size_t k = 0; k < content.Files.size(); ++k) {
            content.Files[k].Size =
                std::strtoll(std::string(fields[i + 1 + k]).c_str(), nullptr, 10);
        }
    }
    return content;
}

// The whole journal open on `fd`, of `size` bytes; false when it cannot be
// read whole or is larger than any journal of ours.
bool ReadJournal(int fd, off_t size, std::string& bytes) {
    if (size < 0 || size > (1 << 20)) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    try {
        return ReadFully(fd, bytes.data(), bytes.size(), [](int error) {
                   throw std::system_error(error, std::generic_category());
               }) == bytes.size();
    } catch (const std::system_error&) {
        return false;
    }
}

// Acts on one journal that a dead process left; true when it is done with.
bool Recover(const std::string& journal) {
    const TDescriptor fd(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return false;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false; // its writer is alive
    }
    std::string bytes;
    if (!ReadJournal(fd.Get(), info.st_size, bytes)) {
        return false;
    }
    const TJournalContent content = Parse(bytes);
    if (!content.HasHeader && std::time(nullptr) - info.st_mtime < 60) {
        return false; // maybe just created, its lock not yet taken
    }
    std::set<std::string> folders;
    for (const TJournalFile& file : content.Files) {
        struct stat temporary {};
        if (::lstat(file.Temporary.c_str(), &temporary) != 0 || !S_ISREG(temporary.st_mode)) {
            continue; // renamed already, or never made
        }
        if (content.Sealed && temporary.st_size == file.Size) {
            if (::rename(file.Temporary.c_str(), file.Target.c_str()) == 0) {
                folders.insert(FolderOf(file.Target));
            }
        } else {
            ::unlink(file.Temporary.c_str());
        }
    }
    SyncFolders(folders);
    ::unlink(journal.c_str());
    return true;
}

} // namespace

TSetJournal::~TSetJournal() {
    Remove();
}

bool TSetJournal::Open(const std::string& folder) {
    // Made unnamed, locked and headed first, then given its name: no other
    // process ever sees it without its lock. Where the file system cannot
    // make an unnamed file, it is made under its name and locked at once.
    TDescriptor unnamed(
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed.IsOpen()) {
        fd_ = std::move(unnamed);
        if (::flock(fd_.Get(), LOCK_EX) == 0 && Append(std::string(kHeader))) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
            for (int attempt = 0; attempt < 100; ++attempt) {
                std::string path = folder + kNamePrefix + RandomSuffix();
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    path_ = std::move(path);
                    return true;
                }
                if (errno != EEXIST) {
                    break;
                }
            }
        }
        fd_.Reset();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + kNamePrefix + RandomSuffix();
        TDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        fd_ = std::move(fd);
        path_ = std::move(path);
        if (::flock(fd_.Get(), LOCK_EX) != 0 || !Append(std::string(kHeader))) {
            const int error = errno;
            Remove();
            errno = error;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

bool TSetJournal::AddFile(const std::string& temporary, const std::string& target) {
    return Append(Field("T") + Field(Absolute(temporary)) + Field(Absolute(target)));
}

bool TSetJournal::CancelFile() {
    return Append(Field("X"));
}

bool TSetJournal::Seal(const std::vector<std::int64_t>& sizes) {
    std::string bytes = Field("C");
    for (const std::int64_t size : sizes) {
        bytes += Field(std::to_string(size));
    }
    return Append(bytes);
}

bool TSetJournal::Sync() {
    if (::fdatasync(fd_.Get()) != 0) {
        return false;
    }
    SyncFolders({FolderOf(path_)});
    return true;
}

void TSetJournal::Remove() {
    if (fd_.IsOpen()) {
        ::unlink(path_.c_str());
        fd_.Reset();
    }
}

bool TSetJournal::Append(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void RecoverInterruptedSets(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(
        ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!directory) {
        return;
    }
    std::vector<std::string> journals;
    const std::string_view prefix(TSetJournal::kNamePrefix);
    while (const dirent* entry = ::readdir(directory.get())) {
        if (std::string_view(entry->d_name).substr(0, prefix.size()) == prefix) {
            journals.push_back(folder + entry->d_name);
        }
    }
    for (const std::string& journal : journals) {
        Recover(journal);
    }
}

} // namespace platform
