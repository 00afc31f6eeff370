// What a terminating signal does to files on their way (on Windows: Ctrl+C,
// Ctrl+Break, closing the console, logging off, shutting down): SIGINT, SIGTERM and
// SIGHUP remove the temporary files of unfinished writes before the process
// ends by the signal, and wait while a unit of files is being renamed into
// place, so that a unit is never left half new and half old. SIGXFSZ is
// ignored, so that a file past the size limit fails with "File too large"
// instead of ending the process. The atomic file set arms this itself on its
// first use; no program has to remember to.
#pragma once

#include <csignal>
#include <string>

namespace platform {

// Installs the handlers once per process. A signal that the process ignores
// at that moment (SIGHUP under nohup) stays ignored.
void ArmInterruptCleanup();

// A temporary file that a terminating signal removes, from construction until
// Release() or destruction. The name is copied to memory that the signal
// handler may read.
class TRemovableTemporary {
public:
    TRemovableTemporary() = default;
    explicit TRemovableTemporary(const std::string& path);
    TRemovableTemporary(TRemovableTemporary&& other) noexcept;
    TRemovableTemporary& operator=(TRemovableTemporary&& other) noexcept;
    TRemovableTemporary(const TRemovableTemporary&) = delete;
    TRemovableTemporary& operator=(const TRemovableTemporary&) = delete;
    ~TRemovableTemporary() { Release(); }

    // The file is no longer removed by a signal (it has been renamed or removed).
    void Release();

private:
    int slot_ = -1;
};

// Holds back the terminating signals, in every thread of the process, while
// it lives: a signal that arrives meanwhile ends the process when the last
// hold is gone, after its cleanup. Meant for the renames of one unit of files,
// which take microseconds. A hold taken while the process is already ending
// never returns: the unit stays as it was, and the process ends.
class TInterruptHold {
public:
    TInterruptHold();
    TInterruptHold(const TInterruptHold&) = delete;
    TInterruptHold& operator=(const TInterruptHold&) = delete;
    ~TInterruptHold();
};

// Blocks the terminating signals in the calling thread while a temporary file
// is created and registered, and makes a signal that arrives meanwhile in
// another thread wait for the registration, so that no temporary is made
// that the cleanup misses. Once the process is ending, a creation never
// starts: the constructor then waits for the end.
class TTemporaryCreation {
public:
    TTemporaryCreation();
    TTemporaryCreation(const TTemporaryCreation&) = delete;
    TTemporaryCreation& operator=(const TTemporaryCreation&) = delete;
    ~TTemporaryCreation();

private:
#ifndef _WIN32
    sigset_t previous_{};
#endif
};

} // namespace platform
