/*
 * Registers one step with the engine's animation phase and, each time it runs, passes the frame's
 * delta time to the players on its list, which join and leave through Add and Remove. It also
 * hands clip events to an object's components and to an optional handler.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
    systemId_ = engine.AddFrameSystem(FramePhase::Animation, "animation", [this] { Step(); });
}

// The registered step captures this, so it must not outlive the system.
AnimationSystem::~AnimationSystem() { engine_.RemoveFrameSystem(systemId_); }

void AnimationSystem::Add(AnimationPlayer& player) { players_.Add(player); }

void AnimationSystem::Remove(AnimationPlayer& player) { players_.Remove(player); }

void AnimationSystem::Step() {
    const double dt = engine_.GetTime().deltaTime;
    players_.ForEach([&](AnimationPlayer& p) { engine_.RunHook("animation", [&] { p.StepAnimation(dt); }); });
}

} // namespace lumbera

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

void DeliverAnimationEvent(SceneObject& object, const AnimationEvent& e,
                           const std::function<void(const AnimationEvent&)>& handler) {
    // By index: a component may add or remove components in its handler.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        Component* c = object.Components()[i].get();
        // Checked per slot, since an earlier handler may have destroyed this component.
        if (c && !c->IsDestroyed())
            object.GetEngine().RunHook("animation event", [&] { c->OnMessage(e.functionName, e.stringParameter); });
    }
    if (handler) object.GetEngine().RunHook("animation event", [&] { handler(e); });
}

} // namespace lumbera
