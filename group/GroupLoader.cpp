#include "group/GroupLoader.h"

#include <QThread>

namespace group {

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
        study::ReadRecordFolder(
            folder, *cancel, kBatchInterval, [this, generation](TLoadBatch&& batch) {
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

} // namespace group
