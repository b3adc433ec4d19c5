/*
 * Switches a skeleton between a looping idle and a single flight, using two timers. Start finds
 * the graphic and draws the first wait; Update then runs the branch bgAnim selects, and each
 * branch sets the other's timer as it hands over. The timers also run without a graphic, when only
 * the animation calls are skipped.
 */
#include "scene/MainLobbyAnim.h"

#include "engine/anim/SkeletonGraphic.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

float MainLobbyAnim::NextIdleSeconds() { return float(GetEngine().GetRandom().Range(7, 15)); }

void MainLobbyAnim::Start() {
    _AnimatorGr = GetSceneObject().GetComponent<SkeletonGraphic>();
    if (!_AnimatorGr.Get())
        GetEngine().GetLog().Warning("MainLobbyAnim on '" + GetSceneObject().Name() +
                                     "': no skeleton graphic on the object to animate");
    bg1Time = NextIdleSeconds();
}

void MainLobbyAnim::Update() {
    const auto dt = float(GetEngine().GetTime().deltaTime);
    SkeletonGraphic* graphic = _AnimatorGr.Get();
    SkeletonAnimationState* state = graphic ? graphic->AnimationState() : nullptr;
    if (bgAnim == 1) {
        bg1Time -= dt;
        if (bg1Time > 0) return;
        if (state) state->SetAnimation(0, "feilong1", false);
        bg2Time = 0;
        bgAnim = 2;
        return;
    }
    bg2Time += dt;
    // The flight ends by this timer and not by the clip's own length: with the default switchTime,
    // idle returns after five seconds.
    if (bg2Time < switchTime) return;
    if (state) {
        state->ClearTrack(0);
        state->SetAnimation(0, "idle", true);
    }
    bgAnim = 1;
    bg1Time = NextIdleSeconds();
}

void MainLobbyAnim::Register(ComponentRegistry& registry) {
    using M = MainLobbyAnim;
    registry.Register<M>(Fields<M>()
                             .Reference<&M::_AnimatorGr>("_AnimatorGr")
                             .Field<&M::switchTime>("switchTime")
                             .Field<&M::bg1Time>("bg1Time")
                             .Field<&M::bg2Time>("bg2Time")
                             .Field<&M::bgAnim>("bgAnim"));
}

} // namespace lumbera
