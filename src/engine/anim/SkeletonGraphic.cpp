/*
 * Draws a skeleton as a UI mesh, with the player owning the skeleton and its quads and this
 * component deciding where they land in the rectangle. Each access, step and mesh fill goes
 * through Prepare, which refits the box when the player returns a different skeleton. A step then
 * marks the geometry dirty, and PopulateMesh turns the current quads into vertices.
 */
#include "engine/anim/SkeletonGraphic.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

Skeleton* SkeletonGraphic::GetSkeleton() {
    Prepare();
    return player_.GetSkeleton(*this);
}

SkeletonAnimationState* SkeletonGraphic::AnimationState() {
    Prepare();
    return player_.GetState(*this);
}

void SkeletonGraphic::Prepare() {
    const Skeleton* skeleton = player_.GetSkeleton(*this);
    // The box stays fixed while one skeleton plays, so the drawing does not rescale as limbs move.
    // Losing the data gives null here, which resets the box too.
    if (skeleton == fittedFor_) return;
    fittedFor_ = skeleton;
    boxMin_ = glm::vec2(0.0f);
    boxMax_ = glm::vec2(0.0f);
    const std::vector<SkeletonQuad>& quads = player_.Quads();
    for (size_t q = 0; q < player_.QuadCount(); ++q)
        for (const glm::vec2& p : quads[q].positions) {
            // The first corner seeds both limits; starting from the zero box would always include
            // the origin.
            if (q == 0 && &p == &quads[q].positions[0]) {
                boxMin_ = boxMax_ = p;
                continue;
            }
            boxMin_ = glm::min(boxMin_, p);
            boxMax_ = glm::max(boxMax_, p);
        }
    if (skeleton && !quads.empty()) SetTexture(const_cast<Texture*>(quads.front().texture));
    MarkGeometryDirty();
}

void SkeletonGraphic::OnEnable() {
    MeshGraphic::OnEnable();
    GetEngine().Singleton<SkeletonSystem>().Add(*this);
}

void SkeletonGraphic::OnDisable() {
    if (auto* system = GetEngine().FindSingleton<SkeletonSystem>()) system->Remove(*this);
    MeshGraphic::OnDisable();
}

void SkeletonGraphic::OnDestroy() {
    if (auto* system = GetEngine().FindSingleton<SkeletonSystem>()) system->Remove(*this);
    MeshGraphic::OnDestroy();
}

void SkeletonGraphic::StepSkeleton(float deltaSeconds) {
    // Fits the box before time moves on, so that it comes from the starting pose. The call after
    // the step covers a listener that swapped the data.
    Prepare();
    player_.Step(*this, deltaSeconds);
    Prepare();
    const size_t n = player_.QuadCount();
    if (n > 0 && GetTexture() != player_.Quads().front().texture)
        SetTexture(const_cast<Texture*>(player_.Quads().front().texture));
    MarkGeometryDirty();
}

bool SkeletonGraphic::PopulateMesh(UiMesh& mesh, const Rect& rect, std::string& /*why*/) {
    Prepare();
    const glm::vec2 size = boxMax_ - boxMin_;
    float scale = 1.0f;
    // The smaller ratio wins: a 200 by 100 box in a 100 by 100 rectangle gets min(0.5, 1) = 0.5
    // and fills 100 by 50. A flat or empty box keeps scale 1, avoiding a division by zero.
    if (size.x > 0 && size.y > 0) scale = std::min(rect.width / size.x, rect.height / size.y);
    const glm::vec2 boxCentre = 0.5f * (boxMin_ + boxMax_);
    const glm::vec2 rectCentre(rect.x + 0.5f * rect.width, rect.y + 0.5f * rect.height);
    const glm::vec4 tint = Color();
    const std::vector<SkeletonQuad>& quads = player_.Quads();
    for (size_t q = 0; q < player_.QuadCount(); ++q) {
        // Taken before the four pushes, so the indices hold when the mesh already has vertices.
        const auto base = uint32_t(mesh.vertices.size());
        for (size_t i = 0; i < 4; ++i)
            mesh.vertices.push_back(
                {(quads[q].positions[i] - boxCentre) * scale + rectCentre, quads[q].color * tint, quads[q].uvs[i]});
        mesh.AddTriangle(base, base + 1, base + 2);
        mesh.AddTriangle(base, base + 2, base + 3);
    }
    return true;
}

} // namespace lumbera
