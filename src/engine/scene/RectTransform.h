#pragma once

#include "engine/scene/Transform.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>

namespace lumbera {

// An axis-aligned rectangle in the parent's coordinates (x, y = lower-left corner relative to the pivot).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A UI rectangle: the standard rectangle-transform rules. The anchors are fractions of the parent rectangle;
// the size is (anchorMax - anchorMin) * parent size + sizeDelta; the pivot is a fraction of the own
// rectangle; the anchored position is the pivot's offset from the anchor reference point. A rectangle whose
// parent is not a UI rectangle measures sizeDelta alone.
class RectTransform : public Transform {
    LUMBERA_TYPE(RectTransform, Transform)
public:
    explicit RectTransform(SceneObject& owner);

    glm::vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(const glm::vec2& v) { Set(anchorMin_, v); }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(const glm::vec2& v) { Set(anchorMax_, v); }
    glm::vec2 Pivot() const { return pivot_; }
    void SetPivot(const glm::vec2& v) { Set(pivot_, v); }
    glm::vec2 AnchoredPosition() const { return {anchoredPosition_.x, anchoredPosition_.y}; }
    void SetAnchoredPosition(const glm::vec2& v) { Set(anchoredPosition_, {v.x, v.y, anchoredPosition_.z}); }
    glm::vec3 AnchoredPosition3D() const { return anchoredPosition_; }
    void SetAnchoredPosition3D(const glm::vec3& v) { Set(anchoredPosition_, v); }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const glm::vec2& v) { Set(sizeDelta_, v); }
    glm::vec2 OffsetMin() const;
    void SetOffsetMin(const glm::vec2& v);
    glm::vec2 OffsetMax() const;
    void SetOffsetMax(const glm::vec2& v);

    // The computed rectangle relative to the own pivot. Worked out on demand and kept until any placement in
    // the engine changes, so reads are current at any moment and cheap while nothing moves.
    Rect GetRect() const;
    // Local to world (for a canvas: to screen pixels), kept like the rectangle.
    const glm::mat4& WorldMatrix() const;
    // The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The parent's rectangle, or an empty one at the origin when the parent is not a UI rectangle.
    Rect ParentRect() const;

    glm::vec3 LocalPosition() const override;
    void SetLocalPosition(const glm::vec3& p) override;

private:
    glm::vec2 AnchorReference() const;
    template <class V> void Set(V& field, const V& value) {
        if (field == value) return;
        field = value;
        PlacementChanged();
    }

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec3 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};
    // Caches, valid while the engine's placement generation is the one recorded.
    mutable Rect rect_;
    mutable uint64_t rectGeneration_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable uint64_t worldGeneration_ = 0;
};

} // namespace lumbera
