#include "app/MainLoop.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <chrono>

namespace lumbera {

void MainLoop::Run(Engine& engine, std::optional<double> fixedDt, std::optional<int64_t> frames, const Hooks& hooks) {
    using Clock = MainThreadQueue::Clock;
    int64_t done = 0;
    auto last = Clock::now();
    auto next = last;
    auto finished = [&] { return engine.QuitRequested() || (frames && done >= *frames); };
    while (!finished()) {
        if (fixedDt) {
            engine.Step(*fixedDt);
        } else {
            auto now = Clock::now();
            double delta = std::chrono::duration<double>(now - last).count();
            last = now;
            engine.Step(std::min(delta, engine.GetTime().maximumDeltaTime));
        }
        ++done;
        if (hooks.afterFrame) hooks.afterFrame(done);
        if (fixedDt || finished()) continue;
        int fps = engine.Settings().targetFrameRate > 0 ? engine.Settings().targetFrameRate : 60;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        auto now = Clock::now();
        if (next < now) next = now; // a slow frame does not make the next ones rush
        while (!engine.QuitRequested() && engine.Queue().WaitUntil(next)) engine.DeliverQueuedEvents();
    }
    if (hooks.beforeQuit) hooks.beforeQuit();
    engine.Quit();
}

} // namespace lumbera
