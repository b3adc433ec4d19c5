#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace lumbera {

// The one structure shared between threads: workers post events, the main thread runs them.
class MainThreadQueue {
public:
    using Event = std::function<void()>;
    using Clock = std::chrono::steady_clock;
    // Told about an event that raised: its name and the error's text.
    using ErrorSink = std::function<void(std::string_view name, std::string_view error)>;

    // `name` (a literal: it is kept as it is) says what the event is when it raises.
    void Post(Event event, const char* name = "queued event");
    // Runs every event posted so far (and those they post) on the calling thread; returns how many ran. Each
    // event runs on its own: one that raises goes to onError and the rest still run.
    size_t Drain(const ErrorSink& onError);
    // Blocks until an event is posted or the deadline passes; true when events are waiting.
    bool WaitUntil(Clock::time_point deadline);
    bool Empty() const;

private:
    struct Entry {
        Event event;
        const char* name;
    };

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Entry> events_;
    // The storage of the last batch run, handed back to events_ on the next swap: draining an empty or a busy
    // queue allocates nothing once both have grown. Touched by the main thread only.
    std::vector<Entry> spare_;
};

} // namespace lumbera
