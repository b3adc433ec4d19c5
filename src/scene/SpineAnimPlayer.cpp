/*
 * Plays named animations on the skeletons of its own object. Awake looks up both kinds and keeps
 * references, which SetAnimation later hands to PlayOnSkeletons; a kind that is absent is skipped
 * there.
 */
#include "scene/SpineAnimPlayer.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "scene/SkeletonTargets.h"

namespace lumbera {

void SpineAnimPlayer::Awake() {
    _Animator = GetSceneObject().GetComponent<SkeletonAnimation>();
    _AnimatorGr = GetSceneObject().GetComponent<SkeletonGraphic>();
}

void SpineAnimPlayer::SetAnimation(int startIndex, const std::string& animName, bool isLoop) {
    // startIndex ends up as the animation track number, not as a start time or frame.
    PlayOnSkeletons(_Animator.Get(), _AnimatorGr.Get(), startIndex, animName, isLoop);
}

void SpineAnimPlayer::Register(ComponentRegistry& registry) {
    using P = SpineAnimPlayer;
    registry.Register<P>(Fields<P>().Reference<&P::_Animator>("_Animator").Reference<&P::_AnimatorGr>("_AnimatorGr"));
}

} // namespace lumbera
