#pragma once

#include <cstdint>

namespace lumbera {

class Random;

// The idle alternation both dragon components share: "walk" and "walk2", each for a uniform 3 to 5 seconds.
// movedir 0 plays "walk" next (and becomes 2), 2 plays "walk2" next (and becomes 0).
struct DragonIdleSwitch {
    static float NextInterval(Random& random);
    // Counts switchIdleTime down by dt; when it runs out, the walk to play (looped) now, with movedir and the
    // next interval set; null otherwise.
    static const char* Step(float& switchIdleTime, int32_t& movedir, float dt, Random& random);
};

} // namespace lumbera
