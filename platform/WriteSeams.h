// Points where the tests of the file writers step in: a write system call
// that fails, and each step of putting a unit of files in place. The programs
// never set them; the fault unit that only the tests link does.
#pragma once

#include <string>

namespace platform::seams {

enum class TStep {
    TemporaryCreated, // a temporary file exists (path: the temporary)
    Sealed,           // the unit's journal says it is complete (path: the journal)
    Renamed,          // one file of the unit is in place (path: its target)
    Committed,        // the whole unit is in place, its journal gone (path: the journal)
};

class TWriteSeams {
public:
    TWriteSeams() = default;
    TWriteSeams(const TWriteSeams&) = delete;
    TWriteSeams& operator=(const TWriteSeams&) = delete;
    virtual ~TWriteSeams() = default;
    // True when this write system call is to fail with `error`.
    virtual bool FailWrite(int& error) = 0;
    virtual void AtStep(TStep step, const std::string& path) = 0;
};

// The seams in force, or nullptr.
TWriteSeams* Installed();
void Install(TWriteSeams* seams);

} // namespace platform::seams
