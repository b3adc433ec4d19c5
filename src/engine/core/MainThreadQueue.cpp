#include "engine/core/MainThreadQueue.h"

namespace lumbera {

void MainThreadQueue::Post(Event event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    cv_.notify_one();
}

size_t MainThreadQueue::Drain() {
    size_t ran = 0;
    for (;;) {
        std::deque<Event> batch;
        {
            std::lock_guard lock(mutex_);
            if (events_.empty()) return ran;
            batch.swap(events_);
        }
        for (auto& e : batch) {
            e();
            ++ran;
        }
    }
}

bool MainThreadQueue::WaitUntil(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return cv_.wait_until(lock, deadline, [this] { return !events_.empty(); });
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
}

} // namespace lumbera
