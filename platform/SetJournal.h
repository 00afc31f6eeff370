// The journal of a unit of files, kept beside the files while the unit is on
// its way, for what no signal handler can clean up after: SIGKILL and power
// loss.
//
// The journal names each temporary file and its target before the temporary
// is made. Once every temporary is whole on disk, the journal is
// sealed: it records each temporary's size and inode and is synced. Only then
// are the temporaries renamed over their targets, and the journal goes after
// the last rename. Whoever writes into the folder next finds a journal left by
// a process that died (its lock is free) and finishes the unit:
// - sealed: every temporary that is still there, whole, is renamed into
//   place, so the unit is wholly new;
// - not sealed: its temporaries are removed, and every target is as it was.
// A unit whose files lie in several folders (a target that is a symbolic link
// into another folder) has a journal in each, and is finished folder by
// folder.
//
// What journal recovery trusts. A file named like a journal may come from
// anywhere: an unpacked archive or a copied folder (whose files the user
// owns), a vfat stick, someone who may write into a shared folder, an earlier
// version of the program. Recovery therefore acts on a journal only when all
// of this holds, and otherwise leaves it alone and says so:
// - it is a regular file (opened without blocking, so a FIFO cannot stall
//   the writer), not a symbolic link, with no other link, owned by the user
//   and writable by no one else, and its lock is free;
// - it begins with this format's header and with the identity of the journal
//   in its folder, written when it was made: the device and inode of the
//   folder, the device and inode of the journal itself and its birth time
//   where the file system keeps one. Unpacking, copying or restoring makes a
//   new folder or a new file, whose identity the journal does not hold, and
//   an inode and a birth time to the nanosecond are not foreseen;
// - every record of it ends in a checksum of all that precedes it, so a
//   journal changed by hand or damaged is refused; a record cut short by the
//   end of its process counts as never written.
// Names in a journal are bare names in its own folder: a target is a name
// without '/' other than "." and "..", and a temporary must have the form
// that the file set gives its temporaries for that target. Recovery reaches
// them only through the folder's descriptor. A temporary is removed or
// renamed only when it is a regular file of the user with no other link, and
// renamed only when its size and inode are those the sealed journal recorded
// and its target is a regular file or absent. Renaming and removing never
// follow a symbolic link, so nothing outside the folder is ever touched.
// Whatever fails these checks is left where it is and named in a note.
// The identity is no secret: whoever may already write into the folder as the
// user, and read its inodes, can forge a journal, but could as well replace
// the folder's files directly; a journal gives no reach beyond its folder.
#pragma once

#include "platform/Descriptor.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class TSetJournal {
public:
    // The prefix of a journal's name in its folder.
    static constexpr const char* kNamePrefix = ".milman-set.";

    // What the seal records of a temporary file.
    struct TSealedFile {
        std::int64_t Size = 0;
        std::uint64_t Inode = 0;
    };

    TSetJournal() = default;
    TSetJournal(const TSetJournal&) = delete;
    TSetJournal& operator=(const TSetJournal&) = delete;
    ~TSetJournal();

    bool IsOpen() const { return fd_.IsOpen(); }
    const std::string& Path() const { return path_; }
    // The device of the journal's folder, once open.
    dev_t Device() const { return device_; }

    // Creates and locks a new journal in `folder` (empty or ending in '/').
    // False with errno when it cannot.
    bool Open(const std::string& folder);
    // Names a temporary file and its target, both bare names in the journal's
    // folder, before the file is made. False with errno on a failure (EINVAL
    // for a name that is not a bare name).
    bool AddFile(const std::string& temporary, const std::string& target);
    // Drops the name added last: no file was made under it.
    bool CancelFile();
    // Records that the temporaries are complete, with their sizes and inodes
    // in the order they were added. False with errno on a failure.
    bool Seal(const std::vector<TSealedFile>& files);
    // Gets the journal on disk, its name included. False with errno.
    bool Sync();
    // Removes the journal: the unit is in place, or no temporary remains.
    void Remove();

private:
    bool Append(const std::string& bytes);
    bool Start(int folder);
    TDescriptor fd_;
    std::string path_;
    dev_t device_ = 0;
    std::uint64_t sum_ = 0; // the checksum of everything written so far
};

// Finishes the units that processes which died left in `folder` (empty or
// ending in '/'), as described above. Returns a note, one sentence naming the
// path, for each journal and each file that it leaves alone because it does
// not trust it: "Journal <path> is left alone: <reason>", "File <path> is
// left alone: <reason>". Other failures are silent: a journal that cannot be
// acted on stays for the next attempt.
std::vector<std::string> RecoverInterruptedSets(const std::string& folder);

} // namespace platform
