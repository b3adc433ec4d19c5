#pragma once

#include "engine/core/Workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lumbera {

// A fixed number of threads taking jobs in the order posted. Post is safe from any thread; Shutdown belongs to
// the owner, and runs (dropping what has not started, joining the threads) when the pool goes.
class ThreadPoolWorkers : public Workers {
public:
    // At least one thread. When no thread can be started at all, jobs run on the posting thread instead.
    explicit ThreadPoolWorkers(size_t threads);
    ~ThreadPoolWorkers() override;
    ThreadPoolWorkers(const ThreadPoolWorkers&) = delete;
    ThreadPoolWorkers& operator=(const ThreadPoolWorkers&) = delete;

    void Post(Job job) override;
    void Shutdown() override;
    size_t ThreadCount() const { return threads_.size(); }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace lumbera
