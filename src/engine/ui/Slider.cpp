/*
 * Turns pointer positions into a value within a range and mirrors it in the anchors of the fill
 * and handle rectangles. Presses and drags go through UpdateDrag, which finds a fraction along the
 * track; SetNormalizedValue maps that onto the range, and Set clamps, stores, updates the anchors
 * and then notifies. Range changes pass through Set too, so the value is pulled into the new
 * limits. OnPointerDown leaves grabOffset_ for the drags that follow.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/PersistentCalls.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

// Set returns early when the value still fits, yet its place on the track may have moved: 5 lies
// at 0.5 in 0 to 10 but at 0.25 in 0 to 20. Hence the separate UpdateVisuals.
void Slider::SetRange(float min, float max, bool whole, bool notify) {
    minValue_ = min;
    maxValue_ = max;
    wholeNumbers_ = whole;
    Set(value_, notify);
    UpdateVisuals();
}

void Slider::SetMinValue(float v) { SetRange(v, maxValue_, wholeNumbers_, true); }
void Slider::SetMaxValue(float v) { SetRange(minValue_, v, wholeNumbers_, true); }
void Slider::SetWholeNumbers(bool on) { SetRange(minValue_, maxValue_, on, true); }

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // NaN would pass through the clamp and, never equal to itself, count as a change on every
    // call.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    if (minValue_ == maxValue_) return 0.0f;
    // This holds for a reversed range too: with minimum 10 and maximum 0, the value 2.5 gives -7.5
    // / -10 = 0.75.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n)) return;
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
    v = ClampValue(v);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (!notify) return;
    // A connected call may destroy the slider; then its run-time listeners are gone with it.
    Ref<Slider> self(this);
    if (!onValueChangedCalls_.empty()) InvokePersistentCalls(*this, onValueChangedCalls_, double(v));
    if (self) onValueChanged_.Invoke(v);
}

// At n = 0.25 the fill spans 0 to 0.25 and the handle sits at 0.25; reversed, they become 0.75 to
// 1 and 0.75. Anchors on the other axis keep their values.
void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = NormalizedValue();
    if (RectTransform* fill = FillRect()) {
        glm::vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        lo[axis] = Reversed() ? 1.0f - n : 0.0f;
        hi[axis] = Reversed() ? 1.0f : n;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = HandleRect()) {
        glm::vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        lo[axis] = hi[axis] = Reversed() ? 1.0f - n : n;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

RectTransform* Slider::TrackRect() const {
    if (RectTransform* handle = HandleRect())
        if (auto* parent = Cast<RectTransform>(handle->Parent())) return parent;
    if (RectTransform* fill = FillRect())
        if (auto* parent = Cast<RectTransform>(fill->Parent())) return parent;
    return nullptr;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
    UpdateVisuals();
}

void Slider::OnPointerDown(PointerEventData& event) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Selectable::OnPointerDown(event);
    grabOffset_ = glm::vec2(0.0f);
    // A press on the handle keeps its point under the pointer; elsewhere the value jumps to the pointer.
    if (RectTransform* handle = HandleRect()) {
        const auto local = LocalPoint(handle->WorldMatrix(), event.position);
        if (local && Contains(handle->GetRect(), *local)) {
            // The offset counts from the handle's local origin, and the value stays unchanged
            // until a drag.
            grabOffset_ = *local;
            return;
        }
    }
    UpdateDrag(event.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& event) { event.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& event) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(event.position);
}

void Slider::UpdateDrag(const glm::vec2& screen) {
    RectTransform* track = TrackRect();
    if (!track) return;
    const int axis = Axis();
    const Rect r = track->GetRect();
    const float size = r.Size()[axis];
    if (size <= 0) return;
    const auto local = LocalPoint(track->WorldMatrix(), screen);
    if (!local) return;
    // On a track 200 wide with a range of 0 to 10, a pointer 54 from the left edge and a grab
    // offset of 4 give 50 / 200 = 0.25, so 2.5; reversed, 0.75 gives 7.5.
    const float t = std::clamp((*local - r.Min() - grabOffset_)[axis] / size, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

} // namespace lumbera
