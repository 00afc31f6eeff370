// Several files written as one unit: none replaces its target unless all of
// them are whole, and the unit goes into place wholly or not at all, whatever
// interrupts the program.
#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <sys/types.h>

namespace platform {

// Whether a unit's files are on disk when Commit() returns.
enum class TDurability : std::uint8_t {
    // Each file's data, and the folder entries renamed, reach the disk before
    // Commit() returns: a power loss after it keeps the new files.
    Synced,
    // The files go into place by rename alone, as cp writes them: whole or
    // not at all for the program and every reader, but a power loss soon
    // after may find the earlier files or none.
    Unsynced,
};

// Add() writes a file's content to a new temporary file beside its target,
// through the descriptor that created it; the target is not touched. Commit()
// then gets every temporary's data on disk and renames each over its target.
// A set that is destroyed before Commit() has completed removes its
// temporaries, so a failure anywhere before the renames leaves every earlier
// target whole.
//
// Interruptions: SIGINT, SIGTERM and SIGHUP remove the temporaries, and wait
// while the renames run (the set arms this on first use). For SIGKILL and
// power loss the set keeps a journal beside its files (SetJournal.h); the
// first set written into a folder by a process finishes what a dead one left
// there. What that recovery leaves alone, because it does not trust it, is
// told through SetRecoveryNotes.
//
// The new file takes the permission bits of the file it replaces, else
// those a plain create gives (0666 less the umask, or as the folder's default
// ACL says). A target that its user may not write is refused ("Cannot replace
// file <target>: it is read-only"). A symlinked target has the file that the
// link finally points to replaced; the link stays. A target that is a device
// or a FIFO is written directly (a FIFO only while a reader has it open); a
// folder, a socket or a dangling chain of links longer than the system allows
// is refused. Temporary names stay within the folder's name limit whatever
// the target's length.
//
// Every other failure is EFCreateError "Cannot create file <target>: <reason>".
//
// This is the POSIX face; what the set promises on Windows, and what it
// cannot, is told at the top of AtomicFileSetWin32.cpp.
class TAtomicFileSet {
public:
    TAtomicFileSet();
    TAtomicFileSet(const TAtomicFileSet&) = delete;
    TAtomicFileSet& operator=(const TAtomicFileSet&) = delete;
    ~TAtomicFileSet();

    void Add(const std::string& path, const std::function<void(TStream&)>& write);
    // Puts every file in place, each file's data on disk first, and syncs the
    // folders whose entries changed; Unsynced leaves both syncs out.
    void Commit(TDurability durability = TDurability::Synced);

private:
    friend void CommitSets(std::span<TAtomicFileSet* const> sets, const std::string& folder,
                           const std::function<void(std::size_t, const std::exception&)>& failed);
    struct TPending;
    struct TFolderJournal;
    struct TState;
    // Every temporary's data on disk (unless the file system `synced` has
    // been synced whole since, or durability is Unsynced), checked, and the
    // journal sealed; the journal itself is synced unless `synced` is given,
    // in which case the caller syncs the file system again before Rename, or
    // durability is Unsynced.
    void Seal(std::optional<dev_t> synced, TDurability durability = TDurability::Synced);
    void Rename(std::set<std::string>& folders);
    void Finish();
    std::unique_ptr<TState> state_;
};

// Commits many sets with two syncs of the file system that holds `folder`
// instead of several syncs per file: one takes every temporary to disk, the
// next every journal; then each set's renames, one sync of the folders
// renamed into, and the journals go. A set that fails calls failed(index,
// error) and the others go on.
void CommitSets(std::span<TAtomicFileSet* const> sets, const std::string& folder,
                const std::function<void(std::size_t, const std::exception&)>& failed);

// The device of the file system holding `folder`, synced whole: everything
// written to it so far is on disk. Fails with EFCreateError naming the folder.
dev_t SyncFileSystem(const std::string& folder);

// Makes the renames in each folder durable. Failures are ignored: the files
// themselves are whole on disk already, and some file systems cannot sync a
// folder.
void SyncFolders(const std::set<std::string>& folders);

// Where the notes of recovery go: one sentence each, naming a journal or a
// file that a set's recovery of a folder left alone (RecoverInterruptedSets),
// each told once in the process. `show` runs on the thread that adds the file,
// one note at a time, and must not write files itself. Without it, or with an
// empty one, a note is a line on standard error that begins with the
// program's name.
void SetRecoveryNotes(std::function<void(const std::string&)> show);

// One file through TAtomicFileSet: written to a temporary file in the target's
// folder, renamed over the target only when write() has returned and (unless
// durability is Unsynced) the data is on disk. On any failure an earlier
// target stays intact.
void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write,
                         TDurability durability = TDurability::Synced);

} // namespace platform
