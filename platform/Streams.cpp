#include "platform/Streams.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

std::int64_t TStream::Size() {
    const std::int64_t position = Seek(0, SeekOrigin::Current);
    const std::int64_t size = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Begin);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count) {
        throw EReadError();
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) {
        throw EWriteError();
    }
}

// ---------------------------------------------------------------------------

void TMemoryStream::Grow(std::size_t size) {
    try {
        if (size > data_.size()) {
            if (size > data_.capacity()) {
                data_.reserve(std::max(size, data_.capacity() + data_.capacity() / 2));
            }
            data_.resize(size);
        }
    } catch (const std::bad_alloc&) {
        throw EStreamError("Out of memory while expanding memory stream");
    } catch (const std::length_error&) {
        throw EStreamError("Out of memory while expanding memory stream");
    }
}

void TMemoryStream::Reserve(std::size_t capacity) {
    try {
        data_.reserve(capacity);
    } catch (const std::exception&) {
        throw EStreamError("Out of memory while expanding memory stream");
    }
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    if (position_ >= size_) {
        return 0;
    }
    const std::size_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    const std::size_t end = position_ + count;
    if (end > size_) {
        Grow(end);
        size_ = end;
    }
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) {
        base = static_cast<std::int64_t>(position_);
    } else if (origin == SeekOrigin::End) {
        base = static_cast<std::int64_t>(size_);
    }
    const std::int64_t target = base + offset;
    position_ = target < 0 ? 0 : static_cast<std::size_t>(target);
    return static_cast<std::int64_t>(position_);
}

void TMemoryStream::SetSize(std::int64_t size) {
    const std::size_t n = size < 0 ? 0 : static_cast<std::size_t>(size);
    Grow(n);
    size_ = n;
    if (position_ > size_) {
        position_ = size_;
    }
}

// ---------------------------------------------------------------------------

namespace {

// Reads until `count` bytes are in or the file ends, retrying interrupted
// reads; a failing read calls fail(errno), which throws.
template <class TFail>
std::size_t ReadFully(int fd, void* buffer, std::size_t count, const TFail& fail) {
    std::size_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// ---------------------------------------------------------------------------
// Fault injection for tests.

std::mutex faultsMutex;
TWriteFaults activeFaults;
bool faultsActive = false;
int writeCount = 0;

// True when this write system call is to fail; errno is then set.
bool InjectWriteFault() {
    const std::lock_guard<std::mutex> lock(faultsMutex);
    if (!faultsActive || activeFaults.FailAtWrite == 0) {
        return false;
    }
    if (++writeCount != activeFaults.FailAtWrite) {
        return false;
    }
    errno = activeFaults.FailError;
    return true;
}

void RunAfterTemporaryCreated(const std::string& temporary) {
    std::function<void(const std::string&)> hook;
    {
        const std::lock_guard<std::mutex> lock(faultsMutex);
        if (faultsActive) {
            hook = activeFaults.AfterTemporaryCreated;
        }
    }
    if (hook) {
        hook(temporary);
    }
}

// ---------------------------------------------------------------------------
// Temporary files that a terminating signal removes. The handler may only read
// what is published here: each slot's name is copied to memory of its own,
// published with the slot, and freed only after the slot is withdrawn. There
// are enough slots for every file that a batch of reports keeps on its way.

constexpr int kTemporarySlots = 4096;
std::atomic<const char*> temporarySlots[kTemporarySlots];

// The slot of `path`, or -1 when no slot or memory is left (the file is then
// not removed by a signal).
int RegisterTemporary(const std::string& path) {
    auto* copy = new (std::nothrow) char[path.size() + 1];
    if (copy == nullptr) {
        return -1;
    }
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (int i = 0; i < kTemporarySlots; ++i) {
        const char* expected = nullptr;
        if (temporarySlots[i].load(std::memory_order_relaxed) == nullptr &&
            temporarySlots[i].compare_exchange_strong(expected, copy)) {
            return i;
        }
    }
    delete[] copy;
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot >= 0) {
        delete[] temporarySlots[slot].exchange(nullptr);
    }
}

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (const std::atomic<const char*>& slot : temporarySlots) {
        if (const char* path = slot.load()) {
            ::unlink(path);
        }
    }
    // End by the same signal, so that the parent sees why.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds back the terminating signals between a temporary file's creation and
// its registration, so that none can leave it behind unnoticed.
class TSignalBlock {
public:
    TSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kTerminatingSignals) {
            sigaddset(&set, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    TSignalBlock(const TSignalBlock&) = delete;
    TSignalBlock& operator=(const TSignalBlock&) = delete;
    ~TSignalBlock() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

// ---------------------------------------------------------------------------

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest file name the folder allows.
std::size_t NameLimit(const std::string& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// At most `limit` bytes of a UTF-8 name, never ending inside a character.
std::string TruncateName(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) {
        return name;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

// Follows symbolic links from path to the name that is no link (which need
// not exist), leaving that name's lstat() in `info`, or its errno in
// `missing` (0 when it exists). Fails with ELOOP in errno after as many links
// as the system follows.
bool ResolveLinks(const std::string& path, std::string& resolved, struct stat& info, int& missing) {
    resolved = path;
    for (int hop = 0; hop < 40; ++hop) {
        missing = ::lstat(resolved.c_str(), &info) == 0 ? 0 : errno;
        if (missing != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(resolved.c_str(), link.data(), link.size());
        if (n < 0) {
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (!link.empty() && link.front() == '/') {
            resolved = link;
        } else {
            resolved = FolderOf(resolved).append(link);
        }
    }
    errno = ELOOP;
    return false;
}

// Six letters or digits that no other thread or process can foresee.
std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator(std::random_device{}());
    std::uint64_t bits = generator();
    std::string suffix(6, ' ');
    for (char& c : suffix) {
        c = kLetters[bits % (sizeof kLetters - 1)];
        bits /= sizeof kLetters - 1;
    }
    return suffix;
}

// Creates "." + name + "." + six random characters in `folder` and returns its
// descriptor, the name in `temporary`; -1 with errno when it cannot. The file
// is made as a plain create with `mode` makes it (less the umask, or as the
// folder's default ACL says), and never opens a file that exists. A name too
// long for the folder is shortened to fit.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode,
                    std::string& temporary) {
    std::string stem = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder;
        temporary.append(".").append(stem).append(".").append(RandomSuffix());
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            return fd;
        }
        const int error = errno;
        if (error == ENAMETOOLONG && stem.size() == name.size()) {
            const std::size_t limit = NameLimit(folder);
            stem = TruncateName(name, limit > 8 ? limit - 8 : 0);
            if (stem.size() < name.size()) {
                continue;
            }
        }
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Writes through a file descriptor with a buffer, so that many small writes
// cost few system calls. Every failure names the target.
class TDescriptorStream : public TStream {
public:
    TDescriptorStream(int fd, std::string target) : fd_(fd), target_(std::move(target)) {
        buffer_.reserve(kBufferSize);
    }
    ~TDescriptorStream() override = default;

    std::size_t Read(void* buffer, std::size_t count) override {
        Flush();
        return ReadFully(fd_, buffer, count, [this](int error) { Fail(error); });
    }

    std::size_t Write(const void* buffer, std::size_t count) override {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        if (buffer_.size() + count > kBufferSize) {
            Flush();
        }
        if (count >= kBufferSize) {
            WriteOut(bytes, count);
        } else {
            buffer_.insert(buffer_.end(), bytes, bytes + count);
        }
        return count;
    }

    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
        Flush();
        const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                           : origin == SeekOrigin::Current ? SEEK_CUR
                                                           : SEEK_END;
        const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
        if (result < 0) {
            Fail(errno);
        }
        return result;
    }

    void SetSize(std::int64_t size) override {
        Flush();
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            Fail(errno);
        }
    }

    void Flush() {
        if (!buffer_.empty()) {
            WriteOut(buffer_.data(), buffer_.size());
            buffer_.clear();
        }
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    void WriteOut(const std::uint8_t* bytes, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            if (InjectWriteFault()) {
                Fail(errno);
            }
            const ssize_t n = ::write(fd_, bytes + done, count - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                Fail(errno);
            }
            if (n == 0) {
                Fail(EIO);
            }
            done += static_cast<std::size_t>(n);
        }
    }

    [[noreturn]] void Fail(int error) const {
        throw EFCreateError(target_, SystemErrorText(error));
    }

    int fd_;
    std::string target_;
    std::vector<std::uint8_t> buffer_;
};

// Closes a file descriptor on every path.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes now and reports the failure, unlike the destructor.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

[[noreturn]] void FailCreate(const std::string& path, int error) {
    throw EFCreateError(path, SystemErrorText(error));
}

// Writes straight into a device or FIFO, as cp does: such a target has no
// content to keep and must not be replaced by a regular file.
void WriteDirectly(const std::string& path, const std::string& resolved, bool fifo,
                   const std::function<void(TStream&)>& write) {
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // freezing the program until one appears.
    const TDescriptor fd(::open(resolved.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        FailCreate(path, errno);
    }
    if (fifo) {
        const int flags = ::fcntl(fd.Get(), F_GETFL);
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    TDescriptorStream stream(fd.Get(), path);
    write(stream);
    stream.Flush();
}

} // namespace

// ---------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& path, FileMode mode) : path_(path) {
    if (mode == FileMode::Create) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            throw EFCreateError(path, SystemErrorText(errno));
        }
        return;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        throw EFOpenError(path, SystemErrorText(errno));
    }
    struct stat info {};
    const int statResult = ::fstat(fd_, &info);
    const int error = errno;
    if (statResult != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError(path, statResult != 0 ? SystemErrorText(error) : "not a regular file");
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TFileStream::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    if (::close(fd) != 0 || !synced) {
        throw EFCreateError(path_, SystemErrorText(synced ? errno : error));
    }
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    return ReadFully(fd_, buffer, count,
                     [this](int error) { throw EFOpenError(path_, SystemErrorText(error)); });
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    std::size_t done = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw EFCreateError(path_, SystemErrorText(errno));
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (result < 0) {
        throw EStreamError("Stream seek error");
    }
    return result;
}

void TFileStream::SetSize(std::int64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        throw EFCreateError(path_, SystemErrorText(errno));
    }
}

// ---------------------------------------------------------------------------

struct TAtomicFileSet::TPending {
    std::string Target;    // as the caller named it: the name in messages
    std::string Resolved;  // the name that is replaced, symlinks followed
    std::string Temporary; // empty once renamed or removed
    dev_t Device = 0;      // the temporary file's identity, checked before renaming
    ino_t Inode = 0;
    int Fd = -1;   // open from writing until Commit has synced it
    int Slot = -1; // in the table of temporaries that a signal removes
};

TAtomicFileSet::TAtomicFileSet() = default;

TAtomicFileSet::~TAtomicFileSet() {
    for (TPending& pending : pending_) {
        if (pending.Fd >= 0) {
            ::close(pending.Fd);
        }
        if (!pending.Temporary.empty()) {
            ::unlink(pending.Temporary.c_str());
        }
        UnregisterTemporary(pending.Slot);
    }
}

void TAtomicFileSet::Add(const std::string& path, const std::function<void(TStream&)>& write) {
    std::string resolved;
    struct stat existing {};
    int missing = 0;
    if (!ResolveLinks(path, resolved, existing, missing)) {
        FailCreate(path, errno);
    }
    if (missing == 0) {
        if (S_ISDIR(existing.st_mode)) {
            FailCreate(path, EISDIR);
        }
        if (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode) || S_ISFIFO(existing.st_mode)) {
            WriteDirectly(path, resolved, S_ISFIFO(existing.st_mode), write);
            return;
        }
        if (!S_ISREG(existing.st_mode)) {
            throw EFCreateError(path, "not a regular file");
        }
    } else if (missing != ENOENT) {
        FailCreate(path, missing);
    }
    const bool replacing = missing == 0;

    TPending pending;
    pending.Target = path;
    pending.Resolved = resolved;
    std::string temporary;
    int fd = -1;
    {
        const TSignalBlock block;
        // A replacement is never readable by more than its target while it
        // is written.
        const mode_t createMode = replacing ? existing.st_mode & 0666 : 0666;
        fd = CreateTemporary(FolderOf(resolved), NameOf(resolved), createMode, temporary);
        if (fd >= 0) {
            pending.Slot = RegisterTemporary(temporary);
        }
    }
    if (fd < 0) {
        FailCreate(path, errno);
    }
    TDescriptor descriptor(fd);
    pending.Temporary = temporary;
    pending_.push_back(pending);
    TPending& added = pending_.back();

    RunAfterTemporaryCreated(temporary);

    struct stat created {};
    if (::fstat(fd, &created) != 0) {
        FailCreate(path, errno);
    }
    added.Device = created.st_dev;
    added.Inode = created.st_ino;
    // A replacement keeps the permissions of the file it replaces (less
    // set-user and set-group), and when root writes someone else's file, its
    // owner too.
    if (replacing) {
        const mode_t mode = existing.st_mode & 07777 & ~(S_ISUID | S_ISGID);
        if ((created.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
            FailCreate(path, errno);
        }
        if ((created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) &&
            ::geteuid() == 0) {
            (void)::fchown(fd, existing.st_uid, existing.st_gid);
        }
    }
    TDescriptorStream stream(fd, path);
    write(stream);
    stream.Flush();
    // Synced in Commit, all files of the set at once.
    added.Fd = descriptor.Release();
}

void TAtomicFileSet::Commit(const TCommitOptions& options) {
    // Every file's data on disk before any name changes.
    for (TPending& pending : pending_) {
        const int fd = std::exchange(pending.Fd, -1);
        const bool synced = pending.Device == options.SyncedDevice || ::fsync(fd) == 0;
        const int error = errno;
        if (::close(fd) != 0 || !synced) {
            FailCreate(pending.Target, synced ? errno : error);
        }
    }
    // The temporary names must still be the files written: in a folder that
    // others can write, someone may have put something else in their place.
    for (const TPending& pending : pending_) {
        struct stat info {};
        if (::lstat(pending.Temporary.c_str(), &info) != 0) {
            FailCreate(pending.Target, errno);
        }
        if (info.st_dev != pending.Device || info.st_ino != pending.Inode) {
            throw EFCreateError(pending.Target, "the temporary file " + pending.Temporary +
                                                    " was replaced by another file");
        }
    }
    std::set<std::string> renamedIn;
    for (TPending& pending : pending_) {
        if (::rename(pending.Temporary.c_str(), pending.Resolved.c_str()) != 0) {
            FailCreate(pending.Target, errno);
        }
        pending.Temporary.clear();
        UnregisterTemporary(pending.Slot);
        pending.Slot = -1;
        renamedIn.insert(FolderOf(pending.Resolved));
    }
    if (options.Folders != nullptr) {
        options.Folders->merge(renamedIn);
    } else {
        SyncFolders(renamedIn);
    }
    pending_.clear();
}

dev_t SyncFileSystem(const std::string& folder) {
    const TDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (directory.Get() < 0 || ::fstat(directory.Get(), &info) != 0 ||
        ::syncfs(directory.Get()) != 0) {
        FailCreate(folder, errno);
    }
    return info.st_dev;
}

void SyncFolders(const std::set<std::string>& folders) {
    for (const std::string& folder : folders) {
        const TDescriptor directory(
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.Get() >= 0) {
            ::fsync(directory.Get());
        }
    }
}

void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write) {
    TAtomicFileSet set;
    set.Add(path, write);
    set.Commit();
}

void InstallWriteSignalHandling() {
    for (const int signal : kTerminatingSignals) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) {
            continue; // e.g. SIGHUP under nohup
        }
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kTerminatingSignals) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

TWriteFaultScope::TWriteFaultScope(TWriteFaults faults) {
    const std::lock_guard<std::mutex> lock(faultsMutex);
    activeFaults = std::move(faults);
    faultsActive = true;
    writeCount = 0;
}

TWriteFaultScope::~TWriteFaultScope() {
    const std::lock_guard<std::mutex> lock(faultsMutex);
    activeFaults = TWriteFaults{};
    faultsActive = false;
    writeCount = 0;
}

} // namespace platform
