/*
 * Derives a UI rectangle's edges, size, matrix and corners from its anchors, pivot, anchored
 * position and sizeDelta. GetRect and WorldMatrix climb the parent chain and cache their results
 * against the engine's placement generation, so a placement change anywhere makes them recompute
 * on the next read.
 */
#include "engine/scene/RectTransform.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <glm/common.hpp>

namespace lumbera {

RectTransform::RectTransform(SceneObject& owner) : Transform(owner) {}

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }

void RectTransform::SetOffsetMin(const glm::vec2& v) {
    // Moves the lower-left edge only: the size shrinks by the shift and the pivot follows its share of it.
    glm::vec2 d = v - OffsetMin();
    // With size 100, pivot 0.5 and position 0, moving the edge from -50 to -30 gives d = 20, size
    // 80 and position 10; the upper edge stays at 10 + 40 = 50.
    SetSizeDelta(sizeDelta_ - d);
    SetAnchoredPosition(AnchoredPosition() + d * (glm::vec2(1.0f) - pivot_));
}

glm::vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::SetOffsetMax(const glm::vec2& v) {
    glm::vec2 d = v - OffsetMax();
    // The mirror case: moving the upper edge from 50 to 70 gives size 120 and position 10, so the
    // lower edge stays at 10 - 60 = -50.
    SetSizeDelta(sizeDelta_ + d);
    SetAnchoredPosition(AnchoredPosition() + d * pivot_);
}

Rect RectTransform::GetRect() const {
    const uint64_t generation = GetEngine().PlacementGeneration();
    if (rectGeneration_ != generation) {
        // Anchors 0 and 1 under a parent 200 wide with sizeDelta -20 give a width of 180; pivot
        // 0.5 then puts x at -90.
        glm::vec2 size = (anchorMax_ - anchorMin_) * ParentRect().Size() + sizeDelta_;
        rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
        rectGeneration_ = generation;
    }
    return rect_;
}

const glm::mat4& RectTransform::WorldMatrix() const {
    const uint64_t generation = GetEngine().PlacementGeneration();
    if (worldGeneration_ != generation) {
        const Transform* parent = Parent();
        const auto* parentRect = Cast<RectTransform>(parent);
        // A plain Transform parent supplies its own matrix, and a root starts from identity.
        const glm::mat4 parentWorld =
            parentRect ? parentRect->WorldMatrix() : (parent ? parent->LocalToWorldMatrix() : glm::mat4(1.0f));
        world_ = parentWorld * LocalMatrix();
        worldGeneration_ = generation;
    }
    return world_;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const Rect r = GetRect();
    const glm::mat4& m = WorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const glm::vec2 lo = r.Min(), hi = r.Max();
    return {at(lo.x, lo.y), at(lo.x, hi.y), at(hi.x, hi.y), at(hi.x, lo.y)};
}

Rect RectTransform::ParentRect() const {
    const auto* parent = Cast<RectTransform>(Parent());
    return parent ? parent->GetRect() : Rect{};
}

glm::vec2 RectTransform::AnchorReference() const {
    Rect p = ParentRect();
    // For a parent spanning -100 to 100, anchors 0 and 1 with pivot 0.25 give -100 + 200 * 0.25 =
    // -50.
    return p.Min() + p.Size() * glm::mix(anchorMin_, anchorMax_, pivot_);
}

glm::vec3 RectTransform::LocalPosition() const {
    return glm::vec3(AnchorReference() + AnchoredPosition(), anchoredPosition_.z);
}

void RectTransform::SetLocalPosition(const glm::vec3& p) {
    // Inverts LocalPosition, so the stored value depends on the anchors, pivot and parent
    // rectangle at the time of the call.
    SetAnchoredPosition3D(glm::vec3(glm::vec2(p) - AnchorReference(), p.z));
}

} // namespace lumbera
