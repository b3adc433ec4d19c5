/*
 * Plays flight or idle animations on a dragon's skeletons and slides its cloak pieces to match.
 * Awake looks up the skeletons and pieces that the later calls work on. setFlyDir picks the
 * animation, and setAnim also sets pifengTargetX, which SlideCloak approaches frame by frame from
 * Update. Steering and idle switching share movedir: while it is 1 or -1 the idle countdown stands
 * still.
 */
#include "scene/DragonAnimcontroll.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "scene/DragonIdleSwitch.h"
#include "scene/SkeletonTargets.h"

#include <cmath>

namespace lumbera {

void DragonAnimcontroll::Awake() {
    switchIdleTime = DragonIdleSwitch::NextInterval(GetEngine().GetRandom());
    SceneObject& object = GetSceneObject();
    SceneObject* plane = object.Find("gunInfo_plane");
    SceneObject* actor = object.Find("SpineActor");
    if (!plane || !actor)
        GetEngine().GetLog().Warning("DragonAnimcontroll on '" + object.Name() + "': no child '" +
                                     (actor ? "gunInfo_plane" : "SpineActor") + "'; it stays without that skeleton");
    _Animator = {Ref<SkeletonAnimation>(plane ? plane->GetComponent<SkeletonAnimation>() : nullptr),
                 Ref<SkeletonAnimation>(actor ? actor->GetComponent<SkeletonAnimation>() : nullptr),
                 Ref<SkeletonAnimation>()};
    pifeng.clear();
    if (actor)
        for (size_t i = 0; i < actor->ChildCount(); ++i) pifeng.emplace_back(&actor->Child(i)->GetTransform());
}

// The name alone decides the cloak's target: "left" gives -0.12, "right" 0.12 and any other name
// 0, so an idle animation also brings the cloak back.
void DragonAnimcontroll::setAnim(int startIndex, const std::string& animName, bool isLoop) {
    for (const Ref<SkeletonAnimation>& skeleton : _Animator)
        PlayOnSkeletons(skeleton.Get(), nullptr, startIndex, animName, isLoop);
    pifengTargetX = animName == "left" ? -kCloakOffset : animName == "right" ? kCloakOffset : 0.0f;
}

void DragonAnimcontroll::setFlyDir(int32_t dir) {
    // Repeating the current direction must not restart its looping animation.
    if (dir == movedir) return;
    setAnim(0, dir == 1 ? "right" : dir == -1 ? "left" : "walk2", true);
    movedir = dir;
}

void DragonAnimcontroll::SlideCloak(float dt) {
    for (const Ref<Transform>& piece : pifeng) {
        Transform* t = piece.Get();
        if (!t) continue;
        glm::vec3 p = t->LocalPosition();
        if (p.x == pifengTargetX) continue;
        const bool up = pifengTargetX > p.x;
        // A step may pass the target and is then cut back to it: at dt 0.016 a step is 0.048, so x
        // goes 0, 0.048, 0.096, and then 0.144 is set to 0.12.
        p.x += up ? kCloakSpeed * dt : -kCloakSpeed * dt;
        // A move that lands a rounding step short of the target counts as arriving, so pieces stop exactly.
        const bool arrived = up ? p.x >= pifengTargetX : p.x <= pifengTargetX;
        if (arrived || std::fabs(p.x - pifengTargetX) < 1e-6f) p.x = pifengTargetX;
        t->SetLocalPosition(p);
    }
}

void DragonAnimcontroll::Update() {
    const auto dt = float(GetEngine().GetTime().deltaTime);
    // Comes before the flight check below, as the cloak has to move during flight too.
    SlideCloak(dt);
    if (movedir == -1 || movedir == 1) return;
    if (const char* walk = DragonIdleSwitch::Step(switchIdleTime, movedir, dt, GetEngine().GetRandom()))
        setAnim(0, walk, true);
}

void DragonAnimcontroll::Register(ComponentRegistry& registry) {
    using D = DragonAnimcontroll;
    registry.Register<D>(Fields<D>()
                             .ReferenceList<&D::_Animator>("_Animator")
                             .Field<&D::movedir>("movedir")
                             .Field<&D::switchIdleTime>("switchIdleTime")
                             .ReferenceList<&D::pifeng>("pifeng")
                             .Field<&D::pifengTargetX>("pifengTargetX"));
}

} // namespace lumbera
