/*
 * Steps the engine until it asks to quit or the frame limit is reached, then runs the last hook
 * and quits the engine. A fixed step runs unthrottled or paced by wall time; otherwise frames
 * follow the real clock at the target rate. Waiting time is spent delivering queued events.
 */
#include "app/MainLoop.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <chrono>

namespace lumbera {

void MainLoop::Run(Engine& engine, const Timing& timing, std::optional<int64_t> frames, const Hooks& hooks) {
    using Clock = MainThreadQueue::Clock;
    int64_t done = 0;
    auto last = Clock::now();
    auto next = last;
    auto finished = [&] { return engine.QuitRequested() || (frames && done >= *frames); };
    const std::optional<double>& fixedDt = timing.fixedDt;
    const auto waitEvents = [&engine](Clock::time_point until) {
        while (!engine.QuitRequested() && engine.Queue().WaitUntil(until)) engine.DeliverQueuedEvents();
    };
    while (!finished()) {
        const auto started = Clock::now();
        if (fixedDt) {
            engine.Step(*fixedDt);
        } else {
            auto now = Clock::now();
            double delta = std::chrono::duration<double>(now - last).count();
            last = now;
            // The cap keeps a long stall from becoming one huge step; the time cut off is not made
            // up later.
            engine.Step(std::min(delta, engine.GetTime().maximumDeltaTime));
        }
        ++done;
        if (hooks.afterFrame) hooks.afterFrame(done);
        if (finished()) continue;
        if (fixedDt) {
            // Measured from the frame's start: with a step of 0.1 s and 0.03 s of work, 0.07 s are
            // waited.
            if (timing.paced)
                waitEvents(started +
                           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*fixedDt)));
            continue;
        }
        int fps = engine.Settings().targetFrameRate > 0 ? engine.Settings().targetFrameRate : 60;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        auto now = Clock::now();
        if (next < now) next = now; // a slow frame does not make the next ones rush
        waitEvents(next);
    }
    if (hooks.beforeQuit) hooks.beforeQuit();
    engine.Quit();
}

} // namespace lumbera
