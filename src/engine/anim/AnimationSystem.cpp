#include "engine/anim/AnimationSystem.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
    systemId_ = engine.AddFrameSystem(FramePhase::Animation, "animation", [this] { Step(); });
}

AnimationSystem::~AnimationSystem() { engine_.RemoveFrameSystem(systemId_); }

void AnimationSystem::Add(AnimationPlayer& player) {
    if (std::find(players_.begin(), players_.end(), &player) == players_.end()) players_.push_back(&player);
}

void AnimationSystem::Remove(AnimationPlayer& player) {
    auto it = std::find(players_.begin(), players_.end(), &player);
    if (it == players_.end()) return;
    // While stepping, the slot is emptied and the list closed up afterwards, so indices stay valid.
    if (stepping_) {
        *it = nullptr;
        removedWhileStepping_ = true;
    } else {
        players_.erase(it);
    }
}

void AnimationSystem::Step() {
    const double dt = engine_.GetTime().deltaTime;
    stepping_ = true;
    const size_t n = players_.size();
    for (size_t i = 0; i < n; ++i)
        if (AnimationPlayer* p = players_[i]) engine_.RunHook("animation", [&] { p->StepAnimation(dt); });
    stepping_ = false;
    if (removedWhileStepping_) {
        std::erase(players_, nullptr);
        removedWhileStepping_ = false;
    }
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
        if (c && !c->IsDestroyed())
            object.GetEngine().RunHook("animation event", [&] { c->OnMessage(e.functionName, e.stringParameter); });
    }
    if (handler) object.GetEngine().RunHook("animation event", [&] { handler(e); });
}

} // namespace lumbera
