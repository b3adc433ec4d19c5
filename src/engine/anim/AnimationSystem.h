#pragma once

#include "engine/anim/StepList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumbera {

class Engine;

// Something the animation phase steps once a frame with the frame's scaled delta.
class AnimationPlayer {
public:
    virtual ~AnimationPlayer() = default;
    virtual void StepAnimation(double dt) = 0;
};

// The per-engine animation pass (engine.Singleton<AnimationSystem>()): steps every enabled animator and clip
// animation in the animation phase (after the frame tasks, before the late calls), in the order they were
// enabled.
class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Add(AnimationPlayer& player);
    void Remove(AnimationPlayer& player);
    size_t Count() const { return players_.Size(); }

private:
    void Step();

    Engine& engine_;
    uint64_t systemId_ = 0;
    StepList<AnimationPlayer> players_;
};

} // namespace lumbera

#include <functional>

namespace lumbera {

class SceneObject;
struct AnimationEvent;

// Gives a clip's event to its object: each component's OnMessage(functionName, stringParameter) (the engine's
// message to an object), then the player's handler, if any.
void DeliverAnimationEvent(SceneObject& object, const AnimationEvent& e,
                           const std::function<void(const AnimationEvent&)>& handler);

} // namespace lumbera
