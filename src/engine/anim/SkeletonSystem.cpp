#include "engine/anim/SkeletonSystem.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

SkeletonSystem::SkeletonSystem(Engine& engine) : engine_(engine) {
    frameSystem_ =
        engine.AddFrameSystem(FramePhase::Animation, "skeletons", [this] { Step(float(engine_.GetTime().deltaTime)); });
}

SkeletonSystem::~SkeletonSystem() { engine_.RemoveFrameSystem(frameSystem_); }

void SkeletonSystem::Add(SkeletonStepper& stepper) {
    if (std::find(steppers_.begin(), steppers_.end(), &stepper) == steppers_.end()) steppers_.push_back(&stepper);
}

void SkeletonSystem::Remove(SkeletonStepper& stepper) {
    auto it = std::find(steppers_.begin(), steppers_.end(), &stepper);
    if (it == steppers_.end()) return;
    if (stepping_) {
        *it = nullptr;
        holes_ = true;
    } else {
        steppers_.erase(it);
    }
}

void SkeletonSystem::Step(float deltaSeconds) {
    stepping_ = true;
    // Ones enabled during the step wait for the next frame.
    const size_t n = steppers_.size();
    for (size_t i = 0; i < n; ++i)
        if (SkeletonStepper* s = steppers_[i]) engine_.RunHook("skeleton step", [&] { s->StepSkeleton(deltaSeconds); });
    stepping_ = false;
    if (holes_) {
        steppers_.erase(std::remove(steppers_.begin(), steppers_.end(), nullptr), steppers_.end());
        holes_ = false;
    }
}

} // namespace lumbera
