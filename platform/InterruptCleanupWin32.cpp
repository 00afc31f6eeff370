// Windows has no signals that end a process: Ctrl+C, Ctrl+Break, closing the
// console, logging off and shutting down reach a console program as control
// events, each on a thread of its own. The handler removes the temporaries of
// unfinished writes and lets the process end, waiting first while a unit of
// files is being renamed into place. A program ended from outside
// (TerminateProcess, the task manager's End task) gets no event: its
// temporaries stay, named like hidden files beside their targets.
#include "platform/InterruptCleanup.h"
#include "platform/RemovableTemporaries.h"
#include "platform/Wide.h"

#include "platform/WindowsApi.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::atomic<int> holds{0};       // TInterruptHold objects alive
std::atomic<bool> ending{false}; // a control event has arrived
std::atomic<int> creating{0};    // temporaries being created and registered

[[noreturn]] void WaitForTheEnd() {
    for (;;) {
        ::Sleep(INFINITE);
    }
}

BOOL WINAPI OnControlEvent(DWORD /*event*/) {
    ending.store(true);
    // Renames and creations that started before the end was known finish
    // first: each takes microseconds, and no new one starts.
    while (holds.load() > 0 || creating.load() > 0) {
        ::Sleep(1);
    }
    RemoveRegisteredTemporaries([](const char* path) { ::DeleteFileW(Wide(path).c_str()); });
    return FALSE; // the next handler, the system's, ends the process
}

} // namespace

void ArmInterruptCleanup() {
    static std::once_flag armed;
    std::call_once(armed, [] { ::SetConsoleCtrlHandler(OnControlEvent, TRUE); });
}

TInterruptHold::TInterruptHold() {
    holds.fetch_add(1);
    if (ending.load()) {
        holds.fetch_sub(1);
        WaitForTheEnd();
    }
}

TInterruptHold::~TInterruptHold() {
    holds.fetch_sub(1);
}

TTemporaryCreation::TTemporaryCreation() {
    creating.fetch_add(1);
    if (ending.load()) {
        creating.fetch_sub(1);
        WaitForTheEnd();
    }
}

TTemporaryCreation::~TTemporaryCreation() {
    creating.fetch_sub(1);
}

} // namespace platform
