/*
 * Derives an entry's animation time, completion and blend weight from its public timing fields,
 * storing nothing.
 */
#include "engine/anim/SkeletonTrackEntry.h"

#include "engine/anim/SkeletonDataTypes.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

SkeletonTrackEntry::SkeletonTrackEntry(Engine& engine, const SkeletonAnimationData& animation, int track, bool loop)
    : Object(engine), loop(loop), animation_(&animation), track_(track) {}

const std::string& SkeletonTrackEntry::AnimationName() const { return animation_->name; }

float SkeletonTrackEntry::Duration() const { return animation_->duration; }

float SkeletonTrackEntry::AnimationTime() const {
    const float duration = Duration();
    if (trackTime <= 0) return 0;
    // At track time 2.5 with duration 1, a looping entry gives 0.5 and any other is held at 1.
    if (loop && duration > 0) return std::fmod(trackTime, duration);
    return std::min(trackTime, duration);
}

bool SkeletonTrackEntry::IsComplete() const { return trackTime >= Duration(); }

float SkeletonTrackEntry::MixWeight() const {
    if (!mixingFrom_ || mixDuration <= 0) return alpha;
    // With alpha 0.8, mixTime 0.1 and mixDuration 0.4 the weight is 0.2.
    return alpha * std::min(1.0f, mixTime / mixDuration);
}

} // namespace lumbera
