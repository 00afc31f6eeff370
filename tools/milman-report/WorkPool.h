// A fixed set of worker threads running queued tasks in order of submission.
#pragma once

#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace milman_report {

class TWorkPool {
public:
    // Each worker runs `onStart` once before its first task. A pool of no
    // workers runs each task at once on the thread that submits it (after
    // running `onStart` there).
    explicit TWorkPool(int workers, const std::function<void()>& onStart = {});
    ~TWorkPool(); // runs what is queued, then joins the workers
    TWorkPool(const TWorkPool&) = delete;
    TWorkPool& operator=(const TWorkPool&) = delete;

    // Queues `task`; its result or exception arrives through the future.
    template <class F> auto Submit(F task) -> std::future<decltype(task())> {
        using R = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<R()>>(std::move(task));
        std::future<R> result = packaged->get_future();
        Enqueue([packaged] { (*packaged)(); });
        return result;
    }

private:
    void Enqueue(std::function<void()> task);
    void WorkerLoop(const std::function<void()>& onStart);

    std::mutex mutex_;
    std::condition_variable queued_; // a task was queued, or the pool stops
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    // Qt's threads, not std::thread: Qt adopts a thread it did not start, and
    // frees such a thread's font data from another thread once it has ended;
    // on Windows that freed its FreeType faces after their library.
    std::vector<std::unique_ptr<QThread>> workers_;
};

} // namespace milman_report
