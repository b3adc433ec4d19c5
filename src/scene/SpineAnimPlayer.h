#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <string>

namespace lumbera {

class ComponentRegistry;
class SkeletonAnimation;
class SkeletonGraphic;

// Plays a named animation on whichever skeletons its object carries: the world one, the UI one, or both.
class SpineAnimPlayer : public Component {
    LUMBERA_TYPE(SpineAnimPlayer, Component)
public:
    using Component::Component;

    Ref<SkeletonAnimation> _Animator;
    Ref<SkeletonGraphic> _AnimatorGr;

    void Awake() override;
    bool Steps() const override { return false; }
    // On the world skeleton, then on the UI skeleton.
    void SetAnimation(int startIndex, const std::string& animName, bool isLoop);

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
