#include "platform/InterruptCleanup.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Temporary files that a terminating signal removes. The handler may only read
// what is published here: each slot's name is copied to memory of its own,
// published with the slot, and freed only after the slot is withdrawn. There
// are enough slots for every file that a batch of reports keeps on its way.
constexpr int kTemporarySlots = 4096;
std::atomic<const char*> temporarySlots[kTemporarySlots];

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
        for (const std::atomic<const char*>& slot : temporarySlots) {
            if (const char* path = slot.load()) {
                ::unlink(path);
            }
        }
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

TRemovableTemporary::TRemovableTemporary(const std::string& path) {
    auto* copy = new (std::nothrow) char[path.size() + 1];
    if (copy == nullptr) {
        return; // the file is then not removed by a signal
    }
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (int i = 0; i < kTemporarySlots; ++i) {
        const char* expected = nullptr;
        if (temporarySlots[i].load(std::memory_order_relaxed) == nullptr &&
            temporarySlots[i].compare_exchange_strong(expected, copy)) {
            slot_ = i;
            break;
        }
    }
    if (slot_ < 0) {
        delete[] copy;
    }
}

TRemovableTemporary::TRemovableTemporary(TRemovableTemporary&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

TRemovableTemporary& TRemovableTemporary::operator=(TRemovableTemporary&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void TRemovableTemporary::Release() {
    if (slot_ >= 0) {
        delete[] temporarySlots[slot_].exchange(nullptr);
        slot_ = -1;
    }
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
