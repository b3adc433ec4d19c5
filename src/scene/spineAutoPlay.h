#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace lumbera {

class ComponentRegistry;
class SkeletonAnimation;
class SkeletonGraphic;

// A reusable one-shot effect: each time its object is enabled, the animation "animation" plays once from its
// start on track 0 of the object's world and UI skeletons.
class spineAutoPlay : public Component {
    LUMBERA_TYPE(spineAutoPlay, Component)
public:
    using Component::Component;

    static constexpr const char* kAnimation = "animation";

    Ref<SkeletonAnimation> _Animator;
    Ref<SkeletonGraphic> _AnimatorGr;

    void Awake() override;
    void OnEnable() override;
    bool Steps() const override { return false; }

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
