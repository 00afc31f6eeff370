// A fixed set of worker threads running queued tasks in order of submission.
// The thread that waits for a result runs queued tasks itself meanwhile, so a
// pool of N - 1 workers keeps N cores busy, and a pool of none runs everything
// on the waiting thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace batch {

class TWorkPool {
public:
    explicit TWorkPool(int workers);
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

    // The result of `future`, running queued tasks on this thread until it is ready.
    template <class T> T Await(std::future<T>& future) {
        Help([&future] {
            return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        return future.get();
    }

private:
    void Enqueue(std::function<void()> task);
    void Help(const std::function<bool()>& ready);
    void WorkerLoop();

    std::mutex mutex_;
    std::condition_variable queued_;   // a task was queued, or the pool stops
    std::condition_variable finished_; // a task has finished
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace batch
