/*
 * Keeps posted jobs in a queue that runs only when the caller steps it.
 */
#include "engine/core/ManualWorkers.h"

namespace lumbera {

void ManualWorkers::Post(Job job) {
    if (!stopped_) jobs_.push_back(std::move(job));
}

void ManualWorkers::Shutdown() {
    stopped_ = true;
    std::deque<Job> dropped;
    dropped.swap(jobs_);
}

bool ManualWorkers::RunNext() {
    if (jobs_.empty()) return false;
    // Taken off the queue before it runs, because the job may post others or shut down.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
    return true;
}

size_t ManualWorkers::RunAll() {
    size_t ran = 0;
    while (RunNext()) ++ran;
    return ran;
}

} // namespace lumbera
