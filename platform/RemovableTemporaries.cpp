#include "platform/RemovableTemporaries.h"
#include "platform/InterruptCleanup.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace platform {
namespace {

// Temporary files that an interruption removes. The handler may only read
// what is published here: each slot's name is copied to memory of its own,
// published with the slot, and freed only after the slot is withdrawn. There
// are enough slots for every file that a batch of reports keeps on its way.
constexpr int kTemporarySlots = 4096;
std::atomic<const char*> temporarySlots[kTemporarySlots];

} // namespace

void RemoveRegisteredTemporaries(void (*remove)(const char* path)) {
    for (const std::atomic<const char*>& slot : temporarySlots) {
        if (const char* path = slot.load()) {
            remove(path);
        }
    }
}

TRemovableTemporary::TRemovableTemporary(const std::string& path) {
    auto* copy = new (std::nothrow) char[path.size() + 1];
    if (copy == nullptr) {
        return; // the file is then not removed by an interruption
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

} // namespace platform
