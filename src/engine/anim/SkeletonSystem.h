#pragma once

#include "engine/anim/StepList.h"

namespace lumbera {

class Engine;

// What the skeleton system steps each frame: a skeleton component.
class SkeletonStepper {
public:
    virtual void StepSkeleton(float deltaSeconds) = 0;

protected:
    ~SkeletonStepper() = default;
};

// Steps the enabled skeleton components once per frame in the animation phase (after the frame tasks, before
// the late per-frame calls), with the scaled frame time, in the order they were enabled.
class SkeletonSystem {
public:
    explicit SkeletonSystem(Engine& engine);
    ~SkeletonSystem();
    SkeletonSystem(const SkeletonSystem&) = delete;
    SkeletonSystem& operator=(const SkeletonSystem&) = delete;

    void Add(SkeletonStepper& stepper);
    void Remove(SkeletonStepper& stepper);
    void Step(float deltaSeconds);

private:
    Engine& engine_;
    unsigned long long frameSystem_ = 0;
    StepList<SkeletonStepper> steppers_;
};

} // namespace lumbera
