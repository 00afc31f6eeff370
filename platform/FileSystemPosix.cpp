/*
 * Answers the file-system questions with POSIX calls: stat, fstatat and lstat for kinds and
 * identities, opendir and readdir for listings, and O_TMPFILE or memfd_create for scratch files.
 * KindOfMode maps each stat mode to a TFileKind. Failures come back as errno values or an invalid
 * descriptor; only OpenRegular gives its reason as text.
 */
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

TFileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return TFileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return TFileKind::Folder;
    }
    // Only calls that do not follow links, such as KindOf with follow false, can see a link here.
    if (S_ISLNK(mode)) {
        return TFileKind::Link;
    }
    if (S_ISFIFO(mode)) {
        return TFileKind::Fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return TFileKind::Device;
    }
    if (S_ISSOCK(mode)) {
        return TFileKind::Socket;
    }
    return TFileKind::Other;
}

} // namespace

bool OpenRegular(const std::string& path, TReadableFile& file, std::string& reason) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; the flag is cleared once
    // the file is known to be regular, so later reads block as usual.
    file.Fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.Fd.IsOpen() || ::fstat(file.Fd.Get(), &info) != 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    ::fcntl(file.Fd.Get(), F_SETFL, ::fcntl(file.Fd.Get(), F_GETFL) & ~O_NONBLOCK);
    file.Size = info.st_size;
    return true;
}

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino)};
}

int KindOf(const std::string& path, TFileKind& kind) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    kind = KindOfMode(info.st_mode);
    return 0;
}

struct TFolderReader::TState {
    DIR* Folder = nullptr;
};

TFolderReader::TFolderReader(const std::string& path) : state_(std::make_unique<TState>()) {
    state_->Folder = ::opendir(path.c_str());
    if (state_->Folder == nullptr) {
        error_ = errno;
    }
}

TFolderReader::~TFolderReader() {
    if (state_->Folder != nullptr) {
        ::closedir(state_->Folder);
    }
}

const char* TFolderReader::Next() {
    if (state_->Folder == nullptr) {
        return nullptr;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; clearing errno first tells them
        // apart, leaving error_ 0 at the end.
        errno = 0;
        const dirent* entry = ::readdir(state_->Folder);
        if (entry == nullptr) {
            error_ = errno;
            return nullptr;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            return entry->d_name;
        }
    }
}

int TFolderReader::KindOf(const char* name, bool follow, TFileKind& kind) const {
    struct stat info {};
    // The name is resolved relative to the open folder, so it need not be joined to the folder's
    // path.
    if (::fstatat(::dirfd(state_->Folder), name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    kind = KindOfMode(info.st_mode);
    return 0;
}

bool SomethingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsWritableFolder(const std::string& path) {
    // access() answers for the effective user, root included, and says no on
    // a read-only file system.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string HomeFromUserDatabase() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it suggests no size; 16 KiB is then the first try.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // On ERANGE the buffer doubles until it reaches 1 MiB, six doublings from 16 KiB; a buffer
    // still too small leaves found null and the result empty.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    return found == nullptr || found->pw_dir == nullptr ? std::string() : found->pw_dir;
}

TDescriptor CreateScratchFile(const std::string& folder, bool inMemory) {
    if (inMemory) {
        return TDescriptor(::memfd_create("milman-scratch", MFD_CLOEXEC));
    }
    const std::string where = folder.empty() ? "./" : folder;
    // O_TMPFILE takes the folder itself and makes a nameless file there, readable and writable
    // only by its owner.
    TDescriptor fd(::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // A file system without unnamed files gets a named one, removed at once.
    if (!fd.IsOpen() && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // mkostemp replaces the six X characters in place, hence the mutable string; unlinking at
        // once leaves the file reachable only through the descriptor.
        std::string name = where + ".milman-scratch-XXXXXX";
        fd.Reset(::mkostemp(name.data(), O_CLOEXEC));
        if (fd.IsOpen()) {
            ::unlink(name.c_str());
        }
    }
    return fd;
}

} // namespace platform
