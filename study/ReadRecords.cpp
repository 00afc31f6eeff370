/*
 * Reads record files into respondents one at a time on the caller's thread. Each file's respondent
 * and failure go into a batch, which is handed to the deliver callback whenever the interval has
 * passed and once more at the end. A folder read first turns the scan's unreadable and non-record
 * entries into failures placed ahead of the failures of the files read; a list of files starts
 * with none. The whole-folder overload gathers every batch into one by passing a flag that is
 * never set and the longest interval.
 */
#include "study/ReadRecords.h"

#include "record/Record.h"
#include "record/RecordFileName.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace study {
namespace {

// Reads `files` (paths as given), after the failures the listing found.
void ReadFiles(const std::vector<std::string>& files, std::vector<TReadFailure> listing,
               const std::atomic<bool>& cancel, std::chrono::milliseconds interval,
               const TDeliver& deliver) {
    using TClock = std::chrono::steady_clock;
    TReadBatch batch;
    batch.Total = files.size();
    // The listing's failures go only into the first batch delivered, so each is reported once.
    batch.Failures = std::move(listing);
    auto last = TClock::now();
    for (const std::string& path : files) {
        // Checked before each file, so a file already being read still finishes and is counted;
        // after the break the final batch is still delivered.
        if (cancel.load(std::memory_order_relaxed)) {
            break;
        }
        TReadRecord read = ReadRecord(path);
        // A record read with part of its identification line not understood has both set, so it
        // lands in Records and in Failures.
        if (read.Respondent) {
            batch.Records.push_back(std::move(*read.Respondent));
        }
        if (read.Failure) {
            batch.Failures.push_back(std::move(*read.Failure));
        }
        // Counts every file tried, whether it was read or not.
        ++batch.Done;
        // In the interval's own unit: an interval as long as it can be (one
        // batch at the end) would overflow in the clock's finer one.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - last) >=
            interval) {
            // The fresh batch keeps the running Done and Total, so every batch reports progress
            // over the whole run while holding only the records and failures since the last
            // delivery.
            const std::size_t done = batch.Done;
            deliver(std::move(batch));
            batch = TReadBatch{};
            batch.Done = done;
            batch.Total = files.size();
            last = TClock::now();
        }
    }
    // Always reached, for an empty list or after a cancel too, so the caller gets at least one
    // batch, possibly empty.
    deliver(std::move(batch));
}

} // namespace

// The first of the three record error types that matches decides the prefix; any other exception
// gives its what() text unchanged.
std::string FailureReason(const std::exception& error) {
    if (const auto* notARecord = dynamic_cast<const record::ENotARecordError*>(&error)) {
        return "not a results record: " + notARecord->Failure().Reason;
    }
    if (const auto* unread = dynamic_cast<const record::ERecordError*>(&error)) {
        return "cannot be opened: " + unread->Failure().Reason;
    }
    if (const auto* field = dynamic_cast<const record::ERecordFieldError*>(&error)) {
        return field->Failure().Reason;
    }
    return error.what();
}

TReadRecord ReadRecord(const std::string& path) {
    TReadRecord read;
    // An exception from loading or from building the respondent is caught here and becomes this
    // file's failure, so one bad file does not stop a run; Respondent stays unset then.
    try {
        const record::TLoadedRecord loaded = record::LoadRecordFile(path);
        read.Respondent = analysis::MakeRespondent(path, loaded.Lines, loaded.Profile);
        // Read, but not all of its identification line: listed with the
        // files not read, so that the part left empty is explained.
        if (const std::string& unread = read.Respondent->Id.Unread; !unread.empty()) {
            read.Failure = TReadFailure{path, unread};
        }
    } catch (const std::exception& e) {
        read.Failure = TReadFailure{path, FailureReason(e)};
    }
    return read;
}

void ReadRecordFolder(const std::string& folder, const std::atomic<bool>& cancel,
                      std::chrono::milliseconds interval, const TDeliver& deliver) {
    const record::TRecordFolder scan = record::ScanRecordFolder(folder);
    std::vector<TReadFailure> listing;
    // These entries carry the folder as File and the scan's entry text as Message.
    for (const std::string& unreadable : scan.Unreadable) {
        listing.push_back({folder, unreadable});
    }
    for (const std::string& notRecord : scan.NotRecords) {
        listing.push_back({folder, notRecord});
    }
    std::vector<std::string> files;
    files.reserve(scan.Records.size());
    for (const std::string& relative : scan.Records) {
        // The scan's paths are relative to the folder, so they are joined before ReadRecord opens
        // them.
        files.push_back(record::JoinPath(folder, relative));
    }
    ReadFiles(files, std::move(listing), cancel, interval, deliver);
}

void ReadRecordFiles(const std::vector<std::string>& files, const std::atomic<bool>& cancel,
                     std::chrono::milliseconds interval, const TDeliver& deliver) {
    ReadFiles(files, {}, cancel, interval, deliver);
}

TReadBatch ReadRecordFolder(const std::string& folder) {
    const std::atomic<bool> never{false};
    TReadBatch all;
    // With a cancel flag that is never set and an interval of milliseconds::max(), the elapsed
    // time in practice never reaches the interval, so the callback runs once at the end; it
    // appends anyway, so several batches would gather as well.
    ReadRecordFolder(folder, never, std::chrono::milliseconds::max(), [&all](TReadBatch&& batch) {
        // Done and Total are taken from the latest batch, since every batch carries the running
        // counts.
        all.Done = batch.Done;
        all.Total = batch.Total;
        std::move(batch.Records.begin(), batch.Records.end(), std::back_inserter(all.Records));
        std::move(batch.Failures.begin(), batch.Failures.end(), std::back_inserter(all.Failures));
    });
    return all;
}

} // namespace study
