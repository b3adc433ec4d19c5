/*
 * Runs posted jobs on threads that share one locked queue, each job outside the lock. Shutdown
 * sets stopping_ under the same mutex, so a later Post drops its job and the loops end.
 */
#include "engine/core/ThreadPoolWorkers.h"

#include <system_error>

namespace lumbera {

ThreadPoolWorkers::ThreadPoolWorkers(size_t threads) {
    if (threads == 0) threads = 1;
    for (size_t i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Loop(); });
        } catch (const std::system_error&) {
            break; // fewer threads than asked; with none at all, Post runs jobs itself
        }
    }
}

ThreadPoolWorkers::~ThreadPoolWorkers() { Shutdown(); }

void ThreadPoolWorkers::Post(Job job) {
    if (threads_.empty()) {
        bool stopped;
        {
            std::lock_guard lock(mutex_);
            stopped = stopping_;
        }
        // Run outside the lock, so the job may itself call Post.
        if (!stopped) job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
}

void ThreadPoolWorkers::Shutdown() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    // Every idle thread must wake to see stopping_, or join would wait for ever.
    cv_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    // The dropped jobs' captures go here, on the thread that ends the pool.
}

void ThreadPoolWorkers::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before taking a job, so stopping wins over waiting work.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace lumbera
