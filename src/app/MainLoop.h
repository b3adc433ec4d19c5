#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace lumbera {

class Engine;

// Drives frames until the engine is asked to quit or the frame budget is used up, then runs the quit
// sequence. The manual clock advances a fixed step per frame without sleeping; the real clock paces frames
// at the target frame rate and, between frames, delivers queued events as soon as they arrive. A paced manual
// clock still advances exactly its step, but waits (delivering events) until that much wall time has passed
// since the frame before started, so a real peer's replies and time-outs see real time.
struct MainLoop {
    struct Timing {
        std::optional<double> fixedDt; // the manual clock's step; none: the real clock
        bool paced = false;            // with fixedDt: no frame starts before fixedDt of wall time since the last
    };
    // What runs around the frames: after each (numbered from 1), and once before the quit sequence.
    struct Hooks {
        std::function<void(int64_t frame)> afterFrame;
        std::function<void()> beforeQuit;
    };
    static void Run(Engine& engine, const Timing& timing, std::optional<int64_t> frames, const Hooks& hooks = {});
};

} // namespace lumbera
