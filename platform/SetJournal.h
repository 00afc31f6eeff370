// The journal of a unit of files, kept beside the files while the unit is on
// its way, for what no signal handler can clean up after: SIGKILL and power
// loss.
//
// The journal names each temporary file and its target before the temporary
// is made. Once every temporary is whole on disk, the journal is
// sealed: it records each temporary's size and is synced. Only then are the
// temporaries renamed over their targets, and the journal goes after the last
// rename. Whoever writes into the folder next finds a journal left by a
// process that died (its lock is free) and finishes the unit:
// - sealed: every temporary that is still there, whole, is renamed into
//   place, so the unit is wholly new;
// - not sealed: its temporaries are removed, and every target is as it was.
// Nothing that a journal does not name is touched, and only journals that the
// same user wrote and no one else can write are obeyed.
#pragma once

#include "platform/Descriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TSetJournal {
public:
    // The prefix of a journal's name in its folder.
    static constexpr const char* kNamePrefix = ".milman-set.";

    TSetJournal() = default;
    TSetJournal(const TSetJournal&) = delete;
    TSetJournal& operator=(const TSetJournal&) = delete;
    ~TSetJournal();

    bool IsOpen() const { return fd_.IsOpen(); }
    const std::string& Path() const { return path_; }

    // Creates and locks a new journal in `folder` (empty or ending in '/').
    // False with errno when it cannot.
    bool Open(const std::string& folder);
    // Names a temporary file and its target, before the file is made. False
    // with errno on a failure.
    bool AddFile(const std::string& temporary, const std::string& target);
    // Drops the name added last: no file was made under it.
    bool CancelFile();
    // Records that the temporaries are complete, with their sizes in the
    // order they were added. False with errno on a failure.
    bool Seal(const std::vector<std::int64_t>& sizes);
    // Gets the journal on disk, its name included. False with errno.
    bool Sync();
    // Removes the journal: the unit is in place, or no temporary remains.
    void Remove();

private:
    bool Append(const std::string& bytes);
    TDescriptor fd_;
    std::string path_;
};

// Finishes the units that processes which died left in `folder` (empty or
// ending in '/'), as described above. Failures are ignored: a journal that
// cannot be acted on stays for the next attempt.
void RecoverInterruptedSets(const std::string& folder);

} // namespace platform
