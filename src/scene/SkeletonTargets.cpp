/*
 * Starts animations on world and UI skeletons, and gathers the active world skeletons of an object
 * tree.
 */
#include "scene/SkeletonTargets.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

void PlayOnSkeletons(SkeletonAnimation* world, SkeletonGraphic* ui, int track, std::string_view name, bool loop) {
    // A skeleton can exist without an animation state, so both are checked; a missing world
    // skeleton does not stop the UI one.
    if (world)
        if (SkeletonAnimationState* state = world->AnimationState()) state->SetAnimation(track, name, loop);
    if (ui)
        if (SkeletonAnimationState* state = ui->AnimationState()) state->SetAnimation(track, name, loop);
}

namespace {
// Adding the object before recursing puts parents ahead of children. An inactive object ends its
// branch, so nothing beneath it is visited.
void CollectActive(SceneObject& o, std::vector<SkeletonAnimation*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (auto* s = o.GetComponent<SkeletonAnimation>()) out.push_back(s);
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectActive(*o.Child(i), out);
}
} // namespace

std::vector<SkeletonAnimation*> ActiveSkeletonsBelow(SceneObject& root) {
    std::vector<SkeletonAnimation*> out;
    CollectActive(root, out);
    return out;
}

} // namespace lumbera
