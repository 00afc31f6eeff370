/*
 * Runs tasks on a fixed set of QThreads that share one mutex-guarded queue and condition variable,
 * taking tasks from the front. The destructor sets stopping_, then waits until the queue is
 * drained and every worker has returned.
 */
#include "tools/milman-report/WorkPool.h"

namespace milman_report {

TWorkPool::TWorkPool(int workers, const std::function<void()>& onStart) {
    // With no workers (negative counts too), onStart runs here, on the constructing thread,
    // because Enqueue will run each task on the caller's thread.
    if (workers <= 0 && onStart) {
        onStart();
    }
    for (int i = 0; i < workers; ++i) {
        workers_.emplace_back(QThread::create([this, onStart] { WorkerLoop(onStart); }));
        workers_.back()->start();
    }
}

TWorkPool::~TWorkPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (const std::unique_ptr<QThread>& worker : workers_) {
        worker->wait();
    }
}

void TWorkPool::Enqueue(std::function<void()> task) {
    if (workers_.empty()) {
        task();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    queued_.notify_one();
}

void TWorkPool::WorkerLoop(const std::function<void()>& onStart) {
    if (onStart) {
        onStart();
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return; // stopping, and nothing left
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Unlocked while the task runs, so other threads can queue and take tasks meanwhile.
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace milman_report
