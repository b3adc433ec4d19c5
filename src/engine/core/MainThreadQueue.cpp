/*
 * Passes events from posting threads to the thread that drains, holding the mutex only to store or
 * swap them. Events therefore run unlocked and may post more, which Drain picks up on its next
 * round.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <utility>

namespace lumbera {

void MainThreadQueue::Post(Event event, const char* name) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(Entry{std::move(event), name});
    }
    cv_.notify_one();
}

size_t MainThreadQueue::Drain(const ErrorSink& onError) {
    size_t ran = 0;
    for (;;) {
        // An event that drains the queue itself finds spare_ taken and uses a fresh vector.
        std::vector<Entry> batch = std::exchange(spare_, {});
        {
            std::lock_guard lock(mutex_);
            if (events_.empty()) {
                // Even an empty round returns the storage, or its capacity would be lost.
                spare_ = std::move(batch);
                return ran;
            }
            // events_ receives the empty spare with its capacity, while the batch keeps the
            // posting order.
            batch.swap(events_);
        }
        for (Entry& e : batch) {
            ++ran;
            try {
                e.event();
            } catch (const std::exception& error) {
                onError(e.name, error.what());
            } catch (...) {
                onError(e.name, "unknown exception");
            }
        }
        batch.clear();
        spare_ = std::move(batch);
    }
}

bool MainThreadQueue::WaitUntil(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and events posted before the wait began.
    return cv_.wait_until(lock, deadline, [this] { return !events_.empty(); });
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
}

} // namespace lumbera
