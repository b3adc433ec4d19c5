#include "engine/scene/RectTransform.h"

#include "engine/scene/SceneObject.h"

#include <glm/common.hpp>

namespace lumbera {

RectTransform::RectTransform(SceneObject& owner) : Transform(owner) {}

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }

void RectTransform::SetOffsetMin(const glm::vec2& v) {
    // Moves the lower-left edge only: the size shrinks by the shift and the pivot follows its share of it.
    glm::vec2 d = v - OffsetMin();
    sizeDelta_ -= d;
    SetAnchoredPosition(AnchoredPosition() + d * (glm::vec2(1.0f) - pivot_));
}

glm::vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::SetOffsetMax(const glm::vec2& v) {
    glm::vec2 d = v - OffsetMax();
    sizeDelta_ += d;
    SetAnchoredPosition(AnchoredPosition() + d * pivot_);
}

Rect RectTransform::GetRect() const {
    glm::vec2 size = (anchorMax_ - anchorMin_) * ParentRect().Size() + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRect() const {
    const auto* parent = Cast<RectTransform>(Parent());
    return parent ? parent->GetRect() : Rect{};
}

glm::vec2 RectTransform::AnchorReference() const {
    Rect p = ParentRect();
    return p.Min() + p.Size() * glm::mix(anchorMin_, anchorMax_, pivot_);
}

glm::vec3 RectTransform::LocalPosition() const {
    return glm::vec3(AnchorReference() + AnchoredPosition(), anchoredPosition_.z);
}

void RectTransform::SetLocalPosition(const glm::vec3& p) {
    anchoredPosition_ = glm::vec3(glm::vec2(p) - AnchorReference(), p.z);
}

} // namespace lumbera
