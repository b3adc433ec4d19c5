#pragma once

#include "engine/scene/FieldValue.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <vector>

namespace lumbera {

// A value between a minimum and a maximum, set by dragging along its axis (or by a press anywhere on the
// track). The fill rectangle's anchors span the track from its start up to the value, the handle's anchors
// sit at the value. The value-changed event gets the new value on every change (first the calls its
// template connected, then the listeners added at run time).
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
    LUMBERA_TYPE(Slider, Selectable)
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    using Selectable::Selectable;

    float MinValue() const { return minValue_; }
    void SetMinValue(float v);
    float MaxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);
    float Value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The value as a fraction from the minimum (0) to the maximum (1).
    float NormalizedValue() const;
    void SetNormalizedValue(float n);
    RectTransform* FillRect() const { return fillRect_.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* HandleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* r);
    UiEvent<float>& OnValueChanged() { return onValueChanged_; }
    const std::vector<PersistentCall>& OnValueChangedCalls() const { return onValueChangedCalls_; }
    void SetOnValueChangedCalls(std::vector<PersistentCall> calls) { onValueChangedCalls_ = std::move(calls); }

    void OnPointerDown(PointerEventData& event) override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEnable() override;

private:
    friend void RegisterSelectableComponents(ComponentRegistry& registry);
    int Axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    // The rectangle the pointer moves along: the handle's parent, else the fill's.
    RectTransform* TrackRect() const;
    void UpdateDrag(const glm::vec2& screen);
    // Template fields: a range that pulls the value in says nothing while the slider is being built.
    void SetRange(float min, float max, bool whole, bool notify);
    void SetMinField(float v) { SetRange(v, maxValue_, wholeNumbers_, false); }
    void SetMaxField(float v) { SetRange(minValue_, v, wholeNumbers_, false); }
    void SetWholeField(bool on) { SetRange(minValue_, maxValue_, on, false); }
    int DirectionValue() const { return int(direction_); }
    void SetDirectionValue(int d) { SetDirection(d >= 0 && d <= 3 ? Direction(d) : Direction::LeftToRight); }

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    float value_ = 0.0f;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    UiEvent<float> onValueChanged_;
    std::vector<PersistentCall> onValueChangedCalls_;
    // Where in the handle the press went down, so the handle does not jump to the pointer.
    glm::vec2 grabOffset_{0.0f};
};

} // namespace lumbera
