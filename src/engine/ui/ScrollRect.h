#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/FieldValue.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

#include <glm/vec2.hpp>

#include <vector>

namespace lumbera {

class ComponentRegistry;

// A scroll view: its content moves inside the viewport (the own rectangle when none is set) by drags and
// scroll wheels, along the axes enabled. Past the edges the content moves freely (Unrestricted), springs back
// (Elastic, over `elasticity` seconds) or stops (Clamped). After a drag it glides on (inertia), its velocity
// shrinking to decelerationRate of itself per second. Every frame in which the content's position or either
// rectangle changed, the value-changed event gets the normalised position (0 to 1 per axis: horizontal 0 =
// left end, vertical 0 = bottom, 1 = top). Movement steps in the late pass, on unscaled time.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    LUMBERA_TYPE(ScrollRect, Component)
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    using Component::Component;

    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    // The viewport set, else the own rectangle.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType GetMovementType() const { return movementType_; }
    void SetMovementType(MovementType m) { movementType_ = m; }
    float Elasticity() const { return elasticity_; }
    void SetElasticity(float e) { elasticity_ = e; }
    bool Inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float r) { decelerationRate_ = r; }
    float ScrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }
    glm::vec2 Velocity() const { return velocity_; }
    void SetVelocity(const glm::vec2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    bool Dragging() const { return dragging_; }

    glm::vec2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(const glm::vec2& p);
    float HorizontalNormalizedPosition() const { return NormalizedOn(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedOn(0, v); }
    float VerticalNormalizedPosition() const { return NormalizedOn(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedOn(1, v); }

    // The content's own size (zero without a content).
    glm::vec2 ContentSize() const;

    UiEvent<glm::vec2>& OnValueChanged() { return onValueChanged_; }
    // Other components on the view (a page view snapping, a list pausing work) learn of drags through these:
    // the pointer's drag reaches only the scroll view.
    UiEvent<const PointerEventData&>& OnDragBegan() { return onDragBegan_; }
    UiEvent<const PointerEventData&>& OnDragEnded() { return onDragEnded_; }
    const std::vector<PersistentCall>& OnValueChangedCalls() const { return onValueChangedCalls_; }
    void SetOnValueChangedCalls(std::vector<PersistentCall> calls) { onValueChangedCalls_ = std::move(calls); }

    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;
    void OnScroll(PointerEventData& event) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend void RegisterSelectableComponents(ComponentRegistry& registry);
    // Axis-aligned bounds in the viewport's local coordinates.
    struct Bounds {
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec2 Size() const { return max - min; }
        friend bool operator==(const Bounds&, const Bounds&) = default;
    };
    Bounds ViewBounds() const;
    // The content's bounds, grown to the view's size (around the content's pivot) where it is smaller.
    Bounds ContentBounds() const;
    // How far the content, moved by delta, would have to move back inside the view (zero when unrestricted).
    glm::vec2 CalculateOffset(const glm::vec2& delta) const;
    void SetContentAnchoredPosition(glm::vec2 position);
    float NormalizedOn(int axis) const;
    void SetNormalizedOn(int axis, float value);
    // The value-changed event, when something moved since the last report.
    void ReportIfMoved();
    void RememberState();
    int MovementTypeValue() const { return int(movementType_); }
    void SetMovementTypeValue(int m) { movementType_ = m >= 0 && m <= 2 ? MovementType(m) : MovementType::Elastic; }

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 1.0f;
    UiEvent<glm::vec2> onValueChanged_;
    UiEvent<const PointerEventData&> onDragBegan_;
    UiEvent<const PointerEventData&> onDragEnded_;
    std::vector<PersistentCall> onValueChangedCalls_;

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    bool scrolling_ = false;
    glm::vec2 pointerStartLocal_{0.0f};
    glm::vec2 contentStartPosition_{0.0f};
    // What the last report saw.
    glm::vec2 prevPosition_{0.0f};
    Bounds prevViewBounds_;
    Bounds prevContentBounds_;
};

} // namespace lumbera
