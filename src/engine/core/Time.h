#pragma once

#include <cstdint>

namespace lumbera {

// The engine's clock values of the current frame, in seconds.
struct Time {
    double time = 0;      // game time (scaled)
    double deltaTime = 0; // scaled delta of this frame
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0; // a real-clock frame never counts for more than this
    int64_t frameCount = 0;
};

} // namespace lumbera
