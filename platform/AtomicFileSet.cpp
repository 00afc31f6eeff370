#include "platform/AtomicFileSet.h"

#include "platform/Descriptor.h"
#include "platform/DescriptorStream.h"
#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/InterruptCleanup.h"
#include "platform/SetJournal.h"
#include "platform/System.h"
#include "platform/WriteSeams.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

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

// Creates "." + name + "." + six random characters in `folder` (TemporaryName)
// and returns its descriptor, the path in `temporary`; -1 with errno when it
// cannot. The file
// is made as a plain create with `mode` makes it (less the umask, or as the
// folder's default ACL says), and never opens a file that exists. A name too
// long for the folder is shortened to fit.
//
// The journal of the folder names each name and its target `name` before the
// file is made, and drops the name again when it could not be made: a process
// killed at any moment leaves no temporary that its journal does not name.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode,
                    TSetJournal& journal, std::string& temporary) {
    std::string stem = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporaryName = TemporaryName(stem);
        temporary = folder + temporaryName;
        if (!journal.AddFile(temporaryName, name)) {
            return -1;
        }
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            return fd;
        }
        const int error = errno;
        if (!journal.CancelFile()) {
            return -1;
        }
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

// Writes straight into a device or FIFO, as cp does: such a target has no
// content to keep and must not be replaced by a regular file.
void WriteDirectly(const std::string& path, const std::string& resolved, bool fifo,
                   const std::function<void(TStream&)>& write) {
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // freezing the program until one appears.
    const TDescriptor fd(::open(resolved.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) {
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

// Where the notes of recovery go (SetRecoveryNotes), and those told already.
struct TRecoveryNotes {
    std::mutex Mutex;
    std::function<void(const std::string&)> Show;
    std::set<std::string> Told;
};

TRecoveryNotes& RecoveryNotes() {
    static TRecoveryNotes notes;
    return notes;
}

// Tells a note of recovery once in the process.
void TellRecoveryNote(const std::string& note) {
    TRecoveryNotes& notes = RecoveryNotes();
    const std::lock_guard<std::mutex> lock(notes.Mutex);
    if (!notes.Told.insert(note).second) {
        return;
    }
    if (notes.Show) {
        notes.Show(note);
    } else {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), note.c_str());
    }
}

// Finishes the units that dead processes left in the folder, before this
// process writes its own there: at a program's first write into the folder,
// and again when it writes there later. A batch that writes thousands of units
// into one folder reads the folder at most once a second.
void RecoverFolder(const std::string& folder) {
    struct TScan {
        std::chrono::steady_clock::time_point Time;
        pid_t Process = 0; // a forked child is another process, its own first write
    };
    static std::mutex mutex;
    static std::map<std::string, TScan> scanned;
    const std::lock_guard<std::mutex> lock(mutex);
    const TScan now{std::chrono::steady_clock::now(), ::getpid()};
    const auto [last, first] = scanned.try_emplace(folder, now);
    if (first || last->second.Process != now.Process ||
        now.Time - last->second.Time >= std::chrono::seconds(1)) {
        last->second = now;
        for (const std::string& note : RecoverInterruptedSets(folder)) {
            TellRecoveryNote(note);
        }
    }
}

// Whether the file at `path` may be replaced by its user: a file that they may
// not write is kept, as cp and Qt's safe save do.
bool IsReadOnly(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

} // namespace

struct TAtomicFileSet::TPending {
    std::string Target;    // as the caller named it: the name in messages
    std::string Resolved;  // the name that is replaced, symlinks followed
    std::string Temporary; // empty once renamed or removed
    dev_t Device = 0;      // the temporary file's identity, checked before renaming
    ino_t Inode = 0;
    std::int64_t Size = 0;
    TDescriptor Fd; // open from writing until the set is sealed
    TRemovableTemporary Cleanup;
    TSetJournal* Journal = nullptr; // the journal of the temporary's folder
};

// A journal names only files in its own folder: a set whose files lie in
// several folders keeps one in each.
struct TAtomicFileSet::TFolderJournal {
    std::string Folder;
    TSetJournal Journal;
    TRemovableTemporary Cleanup;
};

struct TAtomicFileSet::TState {
    std::vector<TPending> Pending;
    std::list<TFolderJournal> Journals;

    // The journal of `folder`, opened on the first file there; failures name
    // `path`.
    TSetJournal& JournalOf(const std::string& folder, const std::string& path) {
        for (TFolderJournal& journal : Journals) {
            if (journal.Folder == folder) {
                return journal.Journal;
            }
        }
        TFolderJournal& added = Journals.emplace_back();
        added.Folder = folder;
        const TTemporaryCreation creation;
        if (!added.Journal.Open(folder)) {
            const int error = errno;
            Journals.pop_back();
            FailCreate(path, error);
        }
        added.Cleanup = TRemovableTemporary(added.Journal.Path());
        return added.Journal;
    }
};

TAtomicFileSet::TAtomicFileSet() : state_(std::make_unique<TState>()) {
    ArmInterruptCleanup();
}

TAtomicFileSet::~TAtomicFileSet() {
    for (TPending& pending : state_->Pending) {
        pending.Fd.Reset();
        if (!pending.Temporary.empty()) {
            ::unlink(pending.Temporary.c_str());
        }
    }
    // Gone once its temporaries are: a journal left alone would name none.
    for (TFolderJournal& journal : state_->Journals) {
        journal.Journal.Remove();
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
        if (IsReadOnly(resolved)) {
            throw EStreamError(FormatMessage(SReplaceReadOnlyError, {path}));
        }
    } else if (missing != ENOENT) {
        FailCreate(path, missing);
    }
    const bool replacing = missing == 0;
    const std::string folder = FolderOf(resolved);
    RecoverFolder(folder);

    TState& state = *state_;
    TSetJournal& journal = state.JournalOf(folder, path);

    TPending& added = state.Pending.emplace_back();
    added.Target = path;
    added.Resolved = resolved;
    added.Journal = &journal;
    {
        const TTemporaryCreation creation;
        // A replacement is never readable by more than its target while it
        // is written.
        const mode_t createMode = replacing ? existing.st_mode & 0666 : 0666;
        added.Fd.Reset(
            CreateTemporary(folder, NameOf(resolved), createMode, journal, added.Temporary));
        if (!added.Fd.IsOpen()) {
            const int error = errno;
            added.Temporary.clear();
            FailCreate(path, error);
        }
        added.Cleanup = TRemovableTemporary(added.Temporary);
    }
    AtStep(seams::TStep::TemporaryCreated, added.Temporary);

    const int fd = added.Fd.Get();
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
            // A failure keeps root as the owner: the file is still whole and
            // readable as its mode says, so the write goes on.
            [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
        }
    }
    TDescriptorStream stream(fd, path);
    write(stream);
    stream.Flush();
}

void TAtomicFileSet::Seal(std::optional<dev_t> synced, TDurability durability) {
    TState& state = *state_;
    const bool durable = durability == TDurability::Synced;
    for (TPending& pending : state.Pending) {
        const int fd = pending.Fd.Get();
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            FailCreate(pending.Target, errno);
        }
        pending.Size = info.st_size;
        const bool fileSynced = !durable || pending.Device == synced || ::fsync(fd) == 0;
        const int error = errno;
        if (pending.Fd.Close() != 0 || !fileSynced) {
            FailCreate(pending.Target, fileSynced ? errno : error);
        }
    }
    // The temporary names must still be the files written: in a folder that
    // others can write, someone may have put something else in their place.
    for (const TPending& pending : state.Pending) {
        struct stat info {};
        if (::lstat(pending.Temporary.c_str(), &info) != 0) {
            FailCreate(pending.Target, errno);
        }
        if (info.st_dev != pending.Device || info.st_ino != pending.Inode) {
            throw EFCreateError(pending.Target, "the temporary file " + pending.Temporary +
                                                    " was replaced by another file");
        }
    }
    // One file goes into place by one rename, which no interruption splits:
    // its journal needs no seal, and serves only to remove the temporary
    // that a dead process leaves.
    if (state.Pending.size() <= 1) {
        return;
    }
    for (TFolderJournal& journal : state.Journals) {
        std::vector<TSetJournal::TSealedFile> files;
        for (const TPending& pending : state.Pending) {
            if (pending.Journal == &journal.Journal) {
                files.push_back({pending.Size, static_cast<std::uint64_t>(pending.Inode)});
            }
        }
        // A journal on another file system than the one synced whole is
        // synced on its own.
        const bool sync = durable && (!synced || journal.Journal.Device() != *synced);
        if (!journal.Journal.Seal(files) || (sync && !journal.Journal.Sync())) {
            FailCreate(state.Pending.front().Target, errno);
        }
    }
    AtStep(seams::TStep::Sealed, state.Journals.front().Journal.Path());
}

void TAtomicFileSet::Rename(std::set<std::string>& folders) {
    // A terminating signal waits until the unit is wholly in place.
    const TInterruptHold hold;
    for (TPending& pending : state_->Pending) {
        if (::rename(pending.Temporary.c_str(), pending.Resolved.c_str()) != 0) {
            FailCreate(pending.Target, errno);
        }
        pending.Temporary.clear();
        pending.Cleanup.Release();
        folders.insert(FolderOf(pending.Resolved));
        AtStep(seams::TStep::Renamed, pending.Target);
    }
}

void TAtomicFileSet::Finish() {
    TState& state = *state_;
    const std::string journal = state.Journals.empty() ? "" : state.Journals.front().Journal.Path();
    for (TFolderJournal& folder : state.Journals) {
        folder.Journal.Remove();
        folder.Cleanup.Release();
    }
    state.Journals.clear();
    state.Pending.clear();
    AtStep(seams::TStep::Committed, journal);
}

void TAtomicFileSet::Commit(TDurability durability) {
    Seal(std::nullopt, durability);
    std::set<std::string> folders;
    Rename(folders);
    if (durability == TDurability::Synced) {
        SyncFolders(folders);
    }
    Finish();
}

void CommitSets(std::span<TAtomicFileSet* const> sets, const std::string& folder,
                const std::function<void(std::size_t, const std::exception&)>& failed) {
    std::optional<dev_t> synced;
    try {
        synced = SyncFileSystem(folder);
    } catch (const std::exception&) {
        // Each file is then synced alone, and a fault shows at its unit.
    }
    std::vector<bool> ok(sets.size(), true);
    const auto each = [&](const auto& step) {
        for (std::size_t i = 0; i < sets.size(); ++i) {
            if (!ok[i]) {
                continue;
            }
            try {
                step(*sets[i]);
            } catch (const std::exception& e) {
                ok[i] = false;
                failed(i, e);
            }
        }
    };
    each([&](TAtomicFileSet& set) { set.Seal(synced); });
    if (synced) {
        try {
            SyncFileSystem(folder); // the journals, sealed
        } catch (const std::exception&) {
            each([](TAtomicFileSet& set) {
                for (auto& journal : set.state_->Journals) {
                    if (!journal.Journal.Sync()) {
                        FailCreate(set.state_->Pending.front().Target, errno);
                    }
                }
            });
        }
    }
    std::set<std::string> folders;
    each([&](TAtomicFileSet& set) { set.Rename(folders); });
    SyncFolders(folders);
    each([](TAtomicFileSet& set) { set.Finish(); });
}

dev_t SyncFileSystem(const std::string& folder) {
    const TDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!directory.IsOpen() || ::fstat(directory.Get(), &info) != 0 ||
        ::syncfs(directory.Get()) != 0) {
        FailCreate(folder, errno);
    }
    return info.st_dev;
}

void SyncFolders(const std::set<std::string>& folders) {
    for (const std::string& folder : folders) {
        const TDescriptor directory(
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.IsOpen()) {
            ::fsync(directory.Get());
        }
    }
}

void SetRecoveryNotes(std::function<void(const std::string&)> show) {
    TRecoveryNotes& notes = RecoveryNotes();
    const std::lock_guard<std::mutex> lock(notes.Mutex);
    notes.Show = std::move(show);
}

} // namespace platform
