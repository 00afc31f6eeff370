#include "platform/InterruptCleanup.h"
#include "platform/RemovableTemporaries.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The state the handler shares with the holds, lock-free as a handler needs.
std::atomic<int> holds{0};         // TInterruptHold objects alive
std::atomic<int> pendingSignal{0}; // a signal that arrived during a hold
std::atomic<bool> ending{false};   // a terminating signal has arrived
std::atomic<bool> removed{false};  // the temporaries are gone
std::atomic<int> creating{0};      // temporaries being created and registered

void RemoveTemporariesAndEnd(int signal) {
    // Creations that started before the end was known finish first: each
    // takes microseconds, and no new one starts.
    while (creating.load() > 0) {
    }
    if (!removed.exchange(true)) {
        RemoveRegisteredTemporaries([](const char* path) { ::unlink(path); });
    }
    // End by the same signal, so that the parent sees why.
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

extern "C" void OnTerminatingSignal(int signal) {
    const int savedErrno = errno;
    ending.store(true);
    if (holds.load() > 0) {
        pendingSignal.store(signal);
        // The last hold may have gone between the two loads: then nobody
        // else acts on the signal.
        if (holds.load() > 0) {
            errno = savedErrno;
            return;
        }
    }
    RemoveTemporariesAndEnd(signal);
}

void ReleaseHold() {
    if (holds.fetch_sub(1) == 1) {
        if (const int signal = pendingSignal.load(); signal != 0) {
            RemoveTemporariesAndEnd(signal);
        }
    }
}

} // namespace

void ArmInterruptCleanup() {
    static std::once_flag armed;
    std::call_once(armed, [] {
        for (const int signal : kTerminatingSignals) {
            struct sigaction previous {};
            ::sigaction(signal, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) {
                continue; // e.g. SIGHUP under nohup
            }
            struct sigaction action {};
            action.sa_handler = OnTerminatingSignal;
            sigemptyset(&action.sa_mask);
            for (const int other : kTerminatingSignals) {
                sigaddset(&action.sa_mask, other);
            }
            ::sigaction(signal, &action, nullptr);
        }
        ::signal(SIGXFSZ, SIG_IGN);
    });
}

TInterruptHold::TInterruptHold() {
    holds.fetch_add(1);
    if (ending.load()) {
        // The process is ending: leave the unit as it is and let the signal
        // that is on its way, or this hold's release, end it.
        ReleaseHold();
        for (;;) {
            ::pause();
        }
    }
}

TInterruptHold::~TInterruptHold() {
    ReleaseHold();
}

TTemporaryCreation::TTemporaryCreation() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kTerminatingSignals) {
        sigaddset(&set, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    creating.fetch_add(1);
    if (ending.load()) {
        creating.fetch_sub(1);
        for (;;) {
            ::pause();
        }
    }
}

TTemporaryCreation::~TTemporaryCreation() {
    creating.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace platform
