// The registry of temporary files that an interruption removes, shared by
// every system's interruption handling (InterruptCleanup.cpp and its Win32
// face): TRemovableTemporary adds and withdraws names, the handler removes
// what is registered when the process is ending.
#pragma once

namespace platform {

// Calls remove(path) for each temporary registered now. Safe in a signal
// handler: it only reads atomics, and `remove` must be as safe.
void RemoveRegisteredTemporaries(void (*remove)(const char* path));

} // namespace platform
