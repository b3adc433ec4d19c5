#pragma once

#include <cstdint>
#include <optional>

namespace lumbera {

class Engine;

// Drives frames until the engine is asked to quit or the frame budget is used up, then runs the quit
// sequence. The manual clock advances a fixed step per frame without sleeping; the real clock paces frames
// at the target frame rate and, between frames, delivers queued events as soon as they arrive.
struct MainLoop {
    static void Run(Engine& engine, std::optional<double> fixedDt, std::optional<int64_t> frames);
};

} // namespace lumbera
