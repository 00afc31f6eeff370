#include "app/GroupLoader.h"

#include "record/Record.h"
#include "record/RecordFileName.h"

#include <QThread>

namespace app {
namespace {

// The reason alone: the list names the file already.
std::string Reason(const std::exception& error, const record::TRecordFailure& failure) {
    return failure.Reason.empty() ? error.what() : failure.Reason;
}

} // namespace

void ReadGroupFolder(const std::string& folder, const std::atomic<bool>& cancel,
                     std::chrono::milliseconds interval,
                     const std::function<void(TLoadBatch&&)>& deliver) {
    using TClock = std::chrono::steady_clock;
    const record::TRecordFolder scan = record::ScanRecordFolder(folder);
    TLoadBatch batch;
    batch.Total = scan.Records.size();
    for (const std::string& unreadable : scan.Unreadable) {
        batch.Failures.push_back({folder, unreadable});
    }
    for (const std::string& notRecord : scan.NotRecords) {
        batch.Failures.push_back({folder, notRecord});
    }
    auto last = TClock::now();
    for (const std::string& relative : scan.Records) {
        const std::string path = record::JoinPath(folder, relative);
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
        if (TClock::now() - last >= interval) {
            const std::size_t done = batch.Done;
            deliver(std::move(batch));
            batch = TLoadBatch{};
            batch.Done = done;
            batch.Total = scan.Records.size();
            last = TClock::now();
        }
    }
    deliver(std::move(batch));
}

TGroupLoader::TGroupLoader(TBatchHandler onBatch, TDoneHandler onDone, QObject* parent)
    : QObject(parent), onBatch_(std::move(onBatch)), onDone_(std::move(onDone)) {
    connect(this, &TGroupLoader::Delivered, this, &TGroupLoader::TakeBatch, Qt::QueuedConnection);
    connect(this, &TGroupLoader::Finished, this, &TGroupLoader::TakeEnd, Qt::QueuedConnection);
}

TGroupLoader::~TGroupLoader() {
    Stop();
}

void TGroupLoader::Stop() {
    if (cancel_) {
        cancel_->store(true);
    }
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    running_ = false;
}

void TGroupLoader::Cancel() {
    if (cancel_) {
        cancel_->store(true);
    }
}

void TGroupLoader::Start(const std::string& folder) {
    Stop();
    const unsigned generation = ++generation_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    // Batches and the end go to this object's thread as queued signals; the
    // destructor waits for the thread, so the object outlives every emission.
    thread_.reset(QThread::create([this, generation, folder, cancel = cancel_] {
        ReadGroupFolder(folder, *cancel, kBatchInterval, [this, generation](TLoadBatch&& batch) {
            emit Delivered(generation, std::make_shared<TLoadBatch>(std::move(batch)));
        });
        emit Finished(generation, cancel->load());
    }));
    thread_->start();
}

// What a reading that was replaced meanwhile still sends is dropped.
void TGroupLoader::TakeBatch(unsigned generation, const std::shared_ptr<TLoadBatch>& batch) {
    if (generation == generation_) {
        onBatch_(std::move(*batch));
    }
}

void TGroupLoader::TakeEnd(unsigned generation, bool cancelled) {
    if (generation == generation_) {
        running_ = false;
        // A Cancel() that came after the last record but before this end was
        // taken cancels as well: what the user cancelled is not shown.
        onDone_(cancelled || cancel_->load());
    }
}

} // namespace app
