// The atomic file set on Windows. Each file is written to a temporary beside
// its target, flushed to disk (FlushFileBuffers) and then moved over the
// target with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
// which replaces it in one step and returns once the move is on disk. A target
// that a viewer or a virus scanner holds open is retried for about two
// seconds. An interruption (Ctrl+C, closing the console) removes the
// temporaries and waits while the renames run (InterruptCleanupWin32.cpp).
//
// What Windows cannot give: there is no journal, so a process killed from
// outside, or a power loss, in the middle of a unit's renames may leave that
// unit part new and part old, and its temporaries stay as hidden-named files
// beside their targets. There is no folder to sync: the moves are written
// through instead. A symbolic link as a target is replaced itself, not the
// file it points to, and the new file takes the permissions its folder gives.
#include "platform/AtomicFileSet.h"

#include "platform/DescriptorStream.h"
#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/InterruptCleanup.h"
#include "platform/Wide.h"

#include "platform/WindowsApi.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <share.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Creates "." + name + "." + six random characters beside the target, never
// opening a file that exists; -1 with errno when it cannot.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + TemporaryName(name);
        int fd = -1;
        const errno_t error = _wsopen_s(&fd, Wide(temporary).c_str(),
                                        _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                        _SH_DENYWR, _S_IREAD | _S_IWRITE);
        if (error == 0) {
            return fd;
        }
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Moves the temporary over the target, retrying while another program holds
// the target open (a viewer, a virus scanner, an indexer); 0 or the error.
DWORD MoveIntoPlace(const std::wstring& temporary, const std::wstring& target) {
    constexpr int kAttempts = 40;
    DWORD error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return 0;
        }
        error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
            error != ERROR_LOCK_VIOLATION) {
            break;
        }
        ::Sleep(50);
    }
    return error;
}

[[noreturn]] void FailWindows(const std::string& path, DWORD error) {
    throw EFCreateError(path, WindowsErrorText(error));
}

std::mutex notesMutex;
std::function<void(const std::string&)> notes;

} // namespace

struct TAtomicFileSet::TPending {
    std::string Target;    // as the caller named it: the name in messages
    std::string Temporary; // empty once renamed or removed
    TDescriptor Fd;        // open from writing until the set is sealed
    TRemovableTemporary Cleanup;
};

struct TAtomicFileSet::TFolderJournal {};

struct TAtomicFileSet::TState {
    std::vector<TPending> Pending;
};

TAtomicFileSet::TAtomicFileSet() : state_(std::make_unique<TState>()) {
    ArmInterruptCleanup();
}

TAtomicFileSet::~TAtomicFileSet() {
    for (TPending& pending : state_->Pending) {
        pending.Fd.Reset();
        if (!pending.Temporary.empty()) {
            ::DeleteFileW(Wide(pending.Temporary).c_str());
        }
    }
}

void TAtomicFileSet::Add(const std::string& path, const std::function<void(TStream&)>& write) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            FailCreate(path, EISDIR);
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            throw EStreamError(FormatMessage(SReplaceReadOnlyError, {path}));
        }
    } else if (const DWORD error = ::GetLastError();
               error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        FailWindows(path, error);
    }
    const std::string folder = FolderOf(path);

    TPending& added = state_->Pending.emplace_back();
    added.Target = path;
    {
        const TTemporaryCreation creation;
        added.Fd.Reset(CreateTemporary(folder, NameOf(path), added.Temporary));
        if (!added.Fd.IsOpen()) {
            const int error = errno;
            added.Temporary.clear();
            FailCreate(path, error);
        }
        added.Cleanup = TRemovableTemporary(added.Temporary);
    }
    AtStep(seams::TStep::TemporaryCreated, added.Temporary);
    TDescriptorStream stream(added.Fd.Get(), path);
    write(stream);
    stream.Flush();
}

void TAtomicFileSet::Seal(std::optional<dev_t> /*synced*/, TDurability durability) {
    for (TPending& pending : state_->Pending) {
        const bool synced =
            durability == TDurability::Unsynced ||
            ::FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(pending.Fd.Get()))) != 0;
        const DWORD error = ::GetLastError();
        if (!synced) {
            FailWindows(pending.Target, error);
        }
        if (pending.Fd.Close() != 0) {
            FailCreate(pending.Target, errno);
        }
    }
}

void TAtomicFileSet::Rename(std::set<std::string>& /*folders*/) {
    // An interruption waits until the unit is wholly in place.
    const TInterruptHold hold;
    for (TPending& pending : state_->Pending) {
        if (const DWORD error = MoveIntoPlace(Wide(pending.Temporary), Wide(pending.Target));
            error != 0) {
            FailWindows(pending.Target, error);
        }
        pending.Temporary.clear();
        pending.Cleanup.Release();
        AtStep(seams::TStep::Renamed, pending.Target);
    }
}

void TAtomicFileSet::Finish() {
    state_->Pending.clear();
    AtStep(seams::TStep::Committed, "");
}

void TAtomicFileSet::Commit(TDurability durability) {
    Seal(std::nullopt, durability);
    std::set<std::string> folders;
    Rename(folders);
    Finish();
}

void CommitSets(std::span<TAtomicFileSet* const> sets, const std::string& /*folder*/,
                const std::function<void(std::size_t, const std::exception&)>& failed) {
    for (std::size_t i = 0; i < sets.size(); ++i) {
        try {
            sets[i]->Commit();
        } catch (const std::exception& e) {
            failed(i, e);
        }
    }
}

dev_t SyncFileSystem(const std::string& /*folder*/) {
    // Flushing a whole volume needs an administrator: each file is flushed
    // on its own instead.
    return 0;
}

void SyncFolders(const std::set<std::string>& /*folders*/) {
    // The moves were written through: nothing is left to sync.
}

void SetRecoveryNotes(std::function<void(const std::string&)> show) {
    // No journal is kept, so no recovery ever has a note to give.
    const std::lock_guard<std::mutex> lock(notesMutex);
    notes = std::move(show);
}

} // namespace platform
