// Faults in the file writers, for their tests: a failure of the n-th write, or
// a hook at each step of writing a unit of files. The faults hold
// process-wide for the life of a TWriteFaultScope. Only the tests link this.
#pragma once

#include "platform/WriteSeams.h"

#include <functional>
#include <string>

namespace platform {

struct TWriteFaults {
    // The n-th write system call (1-based, counted over every file written
    // while the scope lives) fails with FailError; 0 means none fails.
    int FailAtWrite = 0;
    int FailError = 0;
    // Runs with the temporary file's name right after it has been created.
    std::function<void(const std::string& temporaryPath)> AfterTemporaryCreated;
    // Runs at every step of a unit's writing, with the file the step concerns.
    std::function<void(seams::TStep step, const std::string& path)> AtStep;
};

class TWriteFaultScope {
public:
    explicit TWriteFaultScope(TWriteFaults faults);
    TWriteFaultScope(const TWriteFaultScope&) = delete;
    TWriteFaultScope& operator=(const TWriteFaultScope&) = delete;
    ~TWriteFaultScope();
};

} // namespace platform
