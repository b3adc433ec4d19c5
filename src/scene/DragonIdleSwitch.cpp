/*
 * Counts down to the next idle animation and flips the phase, keeping all state in the caller's
 * variables so that each dragon has its own rhythm.
 */
#include "scene/DragonIdleSwitch.h"

#include "engine/core/Random.h"

namespace lumbera {

float DragonIdleSwitch::NextInterval(Random& random) { return float(random.Range(3.0, 5.0)); }

const char* DragonIdleSwitch::Step(float& switchIdleTime, int32_t& movedir, float dt, Random& random) {
    switchIdleTime -= dt;
    if (switchIdleTime > 0) return nullptr;
    const char* walk = movedir == 0 ? "walk" : "walk2";
    movedir = movedir == 0 ? 2 : 0;
    switchIdleTime = NextInterval(random);
    return walk;
}

} // namespace lumbera
