#include "study/ReadRecords.h"

#include "record/Record.h"
#include "record/RecordFileName.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace study {
namespace {

// The reason alone: the failure names the file already.
std::string Reason(const std::exception& error, const record::TRecordFailure& failure) {
    return failure.Reason.empty() ? error.what() : failure.Reason;
}

// Reads `files` (paths as given), after the failures the listing found.
void ReadFiles(const std::vector<std::string>& files, std::vector<TReadFailure> listing,
               const std::atomic<bool>& cancel, std::chrono::milliseconds interval,
               const TDeliver& deliver) {
    using TClock = std::chrono::steady_clock;
    TReadBatch batch;
    batch.Total = files.size();
    batch.Failures = std::move(listing);
    auto last = TClock::now();
    for (const std::string& path : files) {
        if (cancel.load(std::memory_order_relaxed)) {
            break;
        }
        try {
            const record::TLoadedRecord loaded = record::LoadRecordFile(path);
            batch.Records.push_back(analysis::MakeRespondent(path, loaded.Lines, loaded.Profile));
            // Read, but not all of its identification line: listed with the
            // files not read, so that the part left empty is explained.
            if (const std::string& unread = batch.Records.back().Id.Unread; !unread.empty()) {
                batch.Failures.push_back({path, unread});
            }
        } catch (const record::ERecordError& e) {
            batch.Failures.push_back({path, Reason(e, e.Failure())});
        } catch (const record::ERecordFieldError& e) {
            batch.Failures.push_back({path, Reason(e, e.Failure())});
        } catch (const std::exception& e) {
            batch.Failures.push_back({path, e.what()});
        }
        ++batch.Done;
        // In the interval's own unit: an interval as long as it can be (one
        // batch at the end) would overflow in the clock's finer one.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - last) >=
            interval) {
            const std::size_t done = batch.Done;
            deliver(std::move(batch));
            batch = TReadBatch{};
            batch.Done = done;
            batch.Total = files.size();
            last = TClock::now();
        }
    }
    deliver(std::move(batch));
}

} // namespace

void ReadRecordFolder(const std::string& folder, const std::atomic<bool>& cancel,
                      std::chrono::milliseconds interval, const TDeliver& deliver) {
    const record::TRecordFolder scan = record::ScanRecordFolder(folder);
    std::vector<TReadFailure> listing;
    for (const std::string& unreadable : scan.Unreadable) {
        listing.push_back({folder, unreadable});
    }
    for (const std::string& notRecord : scan.NotRecords) {
        listing.push_back({folder, notRecord});
    }
    std::vector<std::string> files;
    files.reserve(scan.Records.size());
    for (const std::string& relative : scan.Records) {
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
    ReadRecordFolder(folder, never, std::chrono::milliseconds::max(), [&all](TReadBatch&& batch) {
        all.Done = batch.Done;
        all.Total = batch.Total;
        std::move(batch.Records.begin(), batch.Records.end(), std::back_inserter(all.Records));
        std::move(batch.Failures.begin(), batch.Failures.end(), std::back_inserter(all.Failures));
    });
    return all;
}

} // namespace study
