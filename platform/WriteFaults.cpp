/*
 * While a TWriteFaultScope lives, it installs a seams object that counts write calls under a
 * mutex, fails the configured one and forwards step notifications to the test's hooks. The object
 * sits in one file-level pointer that every scope shares.
 */
#include "platform/WriteFaults.h"

#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

class TFaultSeams final : public seams::TWriteSeams {
public:
    explicit TFaultSeams(TWriteFaults faults) : faults_(std::move(faults)) {}

    bool FailWrite(int& error) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        // With FailAtWrite 3, the first and second calls pass and only the third fails. Later
        // calls pass again, because the counter has moved beyond 3.
        if (faults_.FailAtWrite == 0 || ++writes_ != faults_.FailAtWrite) {
            return false;
        }
        error = faults_.FailError;
        return true;
    }

    void AtStep(seams::TStep step, const std::string& path) override {
        // For the TemporaryCreated step, AfterTemporaryCreated runs before the general AtStep
        // hook.
        if (step == seams::TStep::TemporaryCreated && faults_.AfterTemporaryCreated) {
            faults_.AfterTemporaryCreated(path);
        }
        if (faults_.AtStep) {
            faults_.AtStep(step, path);
        }
    }

private:
    const TWriteFaults faults_;
    std::mutex mutex_;
    int writes_ = 0;
};

std::unique_ptr<TFaultSeams> active;

} // namespace

TWriteFaultScope::TWriteFaultScope(TWriteFaults faults) {
    active = std::make_unique<TFaultSeams>(std::move(faults));
    seams::Install(active.get());
}

TWriteFaultScope::~TWriteFaultScope() {
    // The seams are uninstalled before the object is freed, so Installed() is never left pointing
    // at a destroyed object.
    seams::Install(nullptr);
    active.reset();
}

} // namespace platform
