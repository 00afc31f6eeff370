// Reading a folder's records off the GUI thread, handed to the GUI thread in
// batches small enough that handling one never holds up its event loop.
#pragma once

#include "study/ReadRecords.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QThread;

namespace group {

using TLoadFailure = study::TReadFailure;
using TLoadBatch = study::TReadBatch;

// Reads a folder's records (study::ReadRecordFolder) on a thread of its own; the handlers run on
// the thread that owns the loader, through its event loop.
class TGroupLoader : public QObject {
    Q_OBJECT

public:
    using TBatchHandler = std::function<void(TLoadBatch&&)>;
    // `cancelled` when Cancel() was called before the end was handled.
    using TDoneHandler = std::function<void(bool cancelled)>;

    TGroupLoader(TBatchHandler onBatch, TDoneHandler onDone, QObject* parent = nullptr);
    // Cancels a reading under way and waits for its thread.
    ~TGroupLoader() override;
    TGroupLoader(const TGroupLoader&) = delete;
    TGroupLoader& operator=(const TGroupLoader&) = delete;

    // Starts reading `folder`; a reading under way is cancelled first, and
    // nothing more of it is delivered.
    void Start(const std::string& folder);
    void Cancel();
    bool Running() const { return running_; }

    // How often a batch is handed over.
    static constexpr std::chrono::milliseconds kBatchInterval{40};

signals:
    // Emitted on the reading thread, taken on this object's thread.
    void Delivered(unsigned generation, std::shared_ptr<group::TLoadBatch> batch);
    void Finished(unsigned generation, bool cancelled);

private:
    void Stop();
    void TakeBatch(unsigned generation, const std::shared_ptr<group::TLoadBatch>& batch);
    void TakeEnd(unsigned generation, bool cancelled);

    TBatchHandler onBatch_;
    TDoneHandler onDone_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    unsigned generation_ = 0; // the reading whose batches are taken
    bool running_ = false;
};

} // namespace group
