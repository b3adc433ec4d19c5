/*
 * Hooks a per-frame step into the engine and forwards it to the registered steppers. The list
 * holds plain pointers, so a stepper has to be removed before it is destroyed.
 */
#include "engine/anim/SkeletonSystem.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

SkeletonSystem::SkeletonSystem(Engine& engine) : engine_(engine) {
    frameSystem_ =
        engine.AddFrameSystem(FramePhase::Animation, "skeletons", [this] { Step(float(engine_.GetTime().deltaTime)); });
}

// The registered callback captures this, so it must not outlive the system.
SkeletonSystem::~SkeletonSystem() { engine_.RemoveFrameSystem(frameSystem_); }

void SkeletonSystem::Add(SkeletonStepper& stepper) { steppers_.Add(stepper); }

void SkeletonSystem::Remove(SkeletonStepper& stepper) { steppers_.Remove(stepper); }

void SkeletonSystem::Step(float deltaSeconds) {
    steppers_.ForEach(
        [&](SkeletonStepper& s) { engine_.RunHook("skeleton step", [&] { s.StepSkeleton(deltaSeconds); }); });
}

} // namespace lumbera
