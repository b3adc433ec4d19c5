#pragma once

#include "engine/anim/SkeletonSettings.h"
#include "engine/anim/SkeletonSystem.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <string>

namespace lumbera {

class ComponentRegistry;

// A skeleton in the world: made from skeletonData with the initial skin, playing animationName (looped when
// loop) on track 0 from the start, stepped in the animation phase. Each step fills a mesh of textured quads
// (one per visible region attachment, in draw order, in the object's local space, one skeleton unit per
// unit) that the object's mesh renderer draws (mesh filter and renderer are added when missing; the renderer
// is given the skeleton's own alpha-blended material, "Sprites/Skeleton", textured with the attachments'
// texture).
class SkeletonAnimation : public Component, public SkeletonSettings, public SkeletonStepper {
    LUMBERA_TYPE(SkeletonAnimation, Component)
public:
    using Component::Component;

    // Null without skeleton data.
    Skeleton* GetSkeleton() { return player_.GetSkeleton(*this); }
    SkeletonAnimationState* AnimationState() { return player_.GetState(*this); }
    // The mesh it fills (its own asset).
    Mesh* GetMesh() const { return mesh_.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool Steps() const override { return false; }
    void StepSkeleton(float deltaSeconds) override;

private:
    friend void RegisterSkeletonComponents(ComponentRegistry& registry);
    void FillMesh();

    Ref<Mesh> mesh_;
    Ref<Material> material_;
};

} // namespace lumbera
