#pragma once

#include "engine/anim/SkeletonListeners.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>

namespace lumbera {

struct SkeletonAnimationData;

// One animation played on a track: its time on the track, speed, loop and weight, and (while a mix runs)
// the entry it fades in over.
class SkeletonTrackEntry : public Object {
    LUMBERA_TYPE(SkeletonTrackEntry, Object)
public:
    SkeletonTrackEntry(Engine& engine, const SkeletonAnimationData& animation, int track, bool loop);

    const SkeletonAnimationData& Animation() const { return *animation_; }
    const std::string& AnimationName() const;
    float Duration() const;
    int TrackIndex() const { return track_; }

    bool loop = false;
    // Seconds on the track, scaled by timeScale; below zero while a delay runs (nothing is applied then).
    float trackTime = 0;
    float timeScale = 1;
    float alpha = 1;
    // Seconds of track time after the entry before it at which this one starts (queued entries only).
    float delay = 0;
    float mixDuration = 0;
    float mixTime = 0;

    // The time into the animation: looping, the time within the pass; otherwise held at the end.
    float AnimationTime() const;
    // True once a whole pass has played.
    bool IsComplete() const;
    SkeletonTrackEntry* MixingFrom() const { return mixingFrom_.get(); }
    // The weight the entry is applied with now: alpha times the mix's progress.
    float MixWeight() const;

    SkeletonListeners& Listeners() { return listeners_; }

private:
    friend class SkeletonAnimationState;
    const SkeletonAnimationData* animation_;
    int track_;
    float lastTime_ = -1; // track time up to which events were fired; -1 before the first frame
    std::unique_ptr<SkeletonTrackEntry> mixingFrom_;
    SkeletonListeners listeners_;
};

} // namespace lumbera
