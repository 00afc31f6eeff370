// Reading records as respondents: every record of a folder and below (the
// record-file rule of the whole program), or of a list of files, handed over
// in batches with the count done so far, and cancellable at any record. A
// file not read is named with its reason, in one wording for every caller.
#pragma once

#include "analysis/Groups.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace study {

// A file that was not read, and why; or a record that was read but for a
// part of its identification line, and what was not understood.
struct TReadFailure {
    std::string File;
    std::string Message; // the reason alone: File names the file
};

struct TReadBatch {
    std::vector<analysis::TRespondent> Records;
    std::vector<TReadFailure> Failures;
    std::size_t Done = 0;  // records tried so far, this batch's included
    std::size_t Total = 0; // records to read in all
};

// Why a record could not be read, in the words every list of files not read
// uses after the file's name: "not a results record: …", a field's fault
// ("line 9, columns 6–8: …"), "cannot be opened: …", or the failure's own
// text.
std::string FailureReason(const std::exception& error);

// One record read as a respondent; with a failure when it was not read, or
// read but for a part of its identification line (then both are set).
struct TReadRecord {
    std::optional<analysis::TRespondent> Respondent;
    std::optional<TReadFailure> Failure;
};
TReadRecord ReadRecord(const std::string& path);

using TDeliver = std::function<void(TReadBatch&&)>;

// Reads the records of `folder` in name order, calling `deliver` with a batch
// whenever `interval` has passed since the last one, and once at the end
// (also for an empty folder). Stops before the next record once `cancel` is
// set. Runs on the caller's thread.
void ReadRecordFolder(const std::string& folder, const std::atomic<bool>& cancel,
                      std::chrono::milliseconds interval, const TDeliver& deliver);

// The same for the record files `files`, in their order.
void ReadRecordFiles(const std::vector<std::string>& files, const std::atomic<bool>& cancel,
                     std::chrono::milliseconds interval, const TDeliver& deliver);

// Every record of `folder` at once, with the failures.
TReadBatch ReadRecordFolder(const std::string& folder);

} // namespace study
