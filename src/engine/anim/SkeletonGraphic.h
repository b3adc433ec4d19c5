#pragma once

#include "engine/anim/SkeletonSettings.h"
#include "engine/anim/SkeletonSystem.h"
#include "engine/ui/MeshGraphic.h"

#include <glm/vec2.hpp>

#include <string>

namespace lumbera {

class ComponentRegistry;

// A skeleton drawn by the UI: the same data, skin, start animation and stepping as the world skeleton, its
// quads filled into the graphic's mesh each step. The skeleton is scaled into the graphic's rectangle: the
// box around its visible attachments in the pose it is first made in (setup pose, initial skin, start
// animation at time 0) is fitted inside the rectangle keeping its proportions and centred on it. The
// vertex colours are the quads' colours times the graphic's colour.
class SkeletonGraphic : public MeshGraphic, public SkeletonSettings, public SkeletonStepper {
    LUMBERA_TYPE(SkeletonGraphic, MeshGraphic)
public:
    using MeshGraphic::MeshGraphic;

    Skeleton* GetSkeleton();
    SkeletonAnimationState* AnimationState();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void StepSkeleton(float deltaSeconds) override;

protected:
    bool PopulateMesh(UiMesh& mesh, const Rect& rect, std::string& why) override;

private:
    friend void RegisterSkeletonComponents(ComponentRegistry& registry);
    // Works out the box the rectangle fits, once per skeleton made.
    void Prepare();

    const Skeleton* fittedFor_ = nullptr;
    glm::vec2 boxMin_{0.0f}, boxMax_{0.0f};
};

} // namespace lumbera
