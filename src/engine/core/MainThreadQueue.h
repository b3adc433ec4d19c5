#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace lumbera {

// The one structure shared between threads: workers post events, the main thread runs them.
class MainThreadQueue {
public:
    using Event = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    void Post(Event event);
    // Runs every event posted so far (and those they post) on the calling thread; returns how many ran.
    size_t Drain();
    // Blocks until an event is posted or the deadline passes; true when events are waiting.
    bool WaitUntil(Clock::time_point deadline);
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Event> events_;
};

} // namespace lumbera
