/*
 * Awake replaces both skeleton references with the components found on the object itself, whatever
 * the registered fields held before. Every enable then passes the pair to the shared play helper
 * on track 0 without looping.
 */
#include "scene/spineAutoPlay.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "scene/SkeletonTargets.h"

namespace lumbera {

void spineAutoPlay::Awake() {
    _Animator = GetSceneObject().GetComponent<SkeletonAnimation>();
    _AnimatorGr = GetSceneObject().GetComponent<SkeletonGraphic>();
}

void spineAutoPlay::OnEnable() { PlayOnSkeletons(_Animator.Get(), _AnimatorGr.Get(), 0, kAnimation, false); }

void spineAutoPlay::Register(ComponentRegistry& registry) {
    using P = spineAutoPlay;
    registry.Register<P>(Fields<P>().Reference<&P::_Animator>("_Animator").Reference<&P::_AnimatorGr>("_AnimatorGr"));
}

} // namespace lumbera
