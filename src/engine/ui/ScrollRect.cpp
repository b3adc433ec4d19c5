/*
 * Moves a content rectangle inside a viewport by drags, scroll steps, glides and edge springs.
 * View and content are both measured in the viewport's local space, and CalculateOffset turns the
 * two into the correction that brings the content back to an edge; the drag, scroll and per-frame
 * steps all rely on it. The pointer handlers write the content's position, while LateUpdate
 * applies spring and glide, samples the drag's speed, and last reports any movement. The state
 * remembered at the previous report serves both as the start for that speed and as the test for
 * movement.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/scene/Engine.h"
#include "engine/scene/PersistentCalls.h"
#include "engine/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumbera {

namespace {

// Offsets smaller than this count as none, so rounding does not keep the content springing.
constexpr float kEdgeSlack = 0.001f;
// Below this speed (units per second) a glide stops.
constexpr float kRestSpeed = 1.0f;

// How far the content follows a drag that is `over` past the edge: less and less, never more than the view.
float RubberDelta(float over, float viewSize) {
    // A view without size cannot be divided by; returning the whole overshoot makes OnDrag's
    // correction cancel out, so the content follows the pointer fully.
    if (viewSize <= 0) return over;
    // With a view of 100 and a drag 100 past the edge: 1 - 1 / 1.55 is about 0.355, so the content
    // shows about 35.5 past it. The sign follows the side.
    return (1.0f - 1.0f / (std::abs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring from current towards target over about smoothTime seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps an elasticity of zero from dividing by zero below.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

} // namespace

glm::vec2 ScrollRect::ContentSize() const {
    RectTransform* content = Content();
    return content ? content->GetRect().Size() : glm::vec2(0.0f);
}

// Without a viewport set, the object's own rectangle serves. The result is null when that
// transform is no RectTransform, so callers check it.
RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return Cast<RectTransform>(&GetTransform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* view = Viewport();
    if (!view) return {};
    const Rect r = view->GetRect();
    return {r.Min(), r.Max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* content = Content();
    RectTransform* view = Viewport();
    if (!content || !view) return {};
    const Rect r = content->GetRect();
    // Going through world space lets the content's own scale and rotation count; the bounds are
    // the upright box around the four moved corners.
    const glm::mat4 toView = view->WorldToLocalMatrix() * content->LocalToWorldMatrix();
    Bounds b{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
    for (glm::vec2 corner : {r.Min(), glm::vec2(r.x + r.width, r.y), glm::vec2(r.x, r.y + r.height), r.Max()}) {
        const glm::vec2 p(toView * glm::vec4(corner, 0.0f, 1.0f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    // A content smaller than the view counts as the view's size, placed by its pivot.
    const Bounds viewBounds = ViewBounds();
    const glm::vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = viewBounds.Size()[axis] - b.Size()[axis];
        if (excess <= 0) continue;
        // With an excess of 40, a pivot of 1 puts all 40 below the minimum and keeps the maximum,
        // while 0.5 adds 20 on each side.
        b.min[axis] -= excess * pivot[axis];
        b.max[axis] += excess * (1.0f - pivot[axis]);
    }
    return b;
}

// Returns what must be added to the content's position, once moved by delta, to close a gap at an
// edge; zero where the content covers the view.
glm::vec2 ScrollRect::CalculateOffset(const glm::vec2& delta) const {
    glm::vec2 offset(0.0f);
    if (movementType_ == MovementType::Unrestricted) return offset;
    const Bounds view = ViewBounds();
    Bounds content = ContentBounds();
    content.min += delta;
    content.max += delta;
    if (horizontal_) {
        // The left edge wins when the content is both too far left and too far right.
        const float minOffset = view.min.x - content.min.x;
        // For a view from 0 to 100, content from 10 to 210 gives minOffset -10 and is pulled left
        // by 10; content from -150 to 50 gives maxOffset 50 and is pushed right by 50.
        const float maxOffset = view.max.x - content.max.x;
        if (minOffset < -kEdgeSlack)
            offset.x = minOffset;
        else if (maxOffset > kEdgeSlack)
            offset.x = maxOffset;
    }
    if (vertical_) {
        // The top edge wins likewise.
        const float minOffset = view.min.y - content.min.y;
        const float maxOffset = view.max.y - content.max.y;
        if (maxOffset > kEdgeSlack)
            offset.y = maxOffset;
        else if (minOffset < -kEdgeSlack)
            offset.y = minOffset;
    }
    return offset;
}

// An axis that does not scroll keeps its present coordinate, whatever the caller asks for.
void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    RectTransform* content = Content();
    if (!content) return;
    const glm::vec2 now = content->AnchoredPosition();
    if (!horizontal_) position.x = now.x;
    if (!vertical_) position.y = now.y;
    if (position != now) content->SetAnchoredPosition(position);
}

// 0 when the minimum edges meet, 1 when the maximum edges do. A view from 0 to 100 over content
// from -50 to 250 hides 200 and reads 50 / 200 = 0.25. Content pulled past an edge reads outside 0
// to 1.
float ScrollRect::NormalizedOn(int axis) const {
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    const float hidden = content.Size()[axis] - view.Size()[axis];
    // Nothing is hidden, so there is nothing to divide by; the answer is one end or the other.
    if (hidden <= 0) return view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
    return (view.min[axis] - content.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedOn(int axis, float value) {
    RectTransform* content = Content();
    if (!content || std::isnan(value)) return;
    const Bounds view = ViewBounds();
    const Bounds bounds = ContentBounds();
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    // The inverse of NormalizedOn: with 200 hidden and the view starting at 0, a value of 0.5
    // wants the content's minimum at -100; if it is at -50, the position moves by -50.
    const float wantedMin = view.min[axis] - value * hidden;
    glm::vec2 position = content->AnchoredPosition();
    const float moved = position[axis] + wantedMin - bounds.min[axis];
    if (std::abs(position[axis] - moved) > 0.01f) {
        position[axis] = moved;
        content->SetAnchoredPosition(position);
        // Otherwise an earlier glide would carry the content away from the place just set.
        velocity_[axis] = 0;
    }
}

void ScrollRect::SetNormalizedPosition(const glm::vec2& p) {
    SetNormalizedOn(0, p.x);
    SetNormalizedOn(1, p.y);
}

// A press halts a glide even if no drag follows. Content past an elastic edge still springs back,
// since the offset alone drives that.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = glm::vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& event) {
    RectTransform* view = Viewport();
    if (!IsActiveAndEnabled() || !Content() || !view) return;
    const auto local = LocalPoint(view->WorldMatrix(), event.position);
    if (!local) return; // a view flattened to a line cannot be dragged
    // OnDrag measures from these two starting points instead of adding up small moves, so errors
    // do not build up and the content does not jump by the drag threshold.
    pointerStartLocal_ = *local;
    contentStartPosition_ = Content()->AnchoredPosition();
    dragging_ = true;
    onDragBegan_.Invoke(event);
}

void ScrollRect::OnDrag(PointerEventData& event) {
    RectTransform* view = Viewport();
    RectTransform* content = Content();
    if (!dragging_ || !IsActiveAndEnabled() || !content || !view) return;
    const auto local = LocalPoint(view->WorldMatrix(), event.position);
    if (!local) return;
    const glm::vec2 pointerDelta = *local - pointerStartLocal_;
    glm::vec2 position = contentStartPosition_ + pointerDelta;
    // Past an edge, the content follows the pointer less and less (elastic) or not at all (clamped).
    const glm::vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    // This puts the content exactly at the edge, which is final for clamped movement; elastic
    // movement then gives back the damped part of the overshoot.
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        const glm::vec2 viewSize = ViewBounds().Size();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& event) {
    const bool wasDragging = dragging_;
    // Cleared before the listeners run, and they hear only of a drag that OnBeginDrag accepted.
    dragging_ = false;
    if (wasDragging) onDragEnded_.Invoke(event);
}

void ScrollRect::OnScroll(PointerEventData& event) {
    RectTransform* content = Content();
    if (!IsActiveAndEnabled() || !content) return;
    // Scrolling up shows what is above: the content moves down. One axis only takes the larger of both.
    glm::vec2 delta = event.scrollDelta;
    delta.y = -delta.y;
    if (vertical_ && !horizontal_) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    glm::vec2 position = content->AnchoredPosition() + delta * scrollSensitivity_;
    if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - content->AnchoredPosition());
    SetContentAnchoredPosition(position);
    // Lasts until the end of the next LateUpdate, where it makes the elastic spring three times
    // slower.
    scrolling_ = true;
}

// Takes a fresh baseline, so changes made while disabled are not reported as scrolling.
void ScrollRect::OnEnable() { RememberState(); }

void ScrollRect::OnDisable() {
    // The rest of a drag under way is then ignored, and its end is not announced.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = Content();
    if (!content) return;
    // Unscaled time keeps the content moving while the game's time is slowed or stopped.
    const float dt = float(GetEngine().GetTime().unscaledDeltaTime);
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (!dragging_ && dt > 0 && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        glm::vec2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType_ == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                const float smoothTime = scrolling_ ? elasticity_ * 3.0f : elasticity_;
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, smoothTime, dt);
                if (std::abs(speed) < kRestSpeed) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia_) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.25, a speed of 1000 falls to 500 in half a second.
                velocity_[axis] *= std::pow(decelerationRate_, dt);
                if (std::abs(velocity_[axis]) < kRestSpeed) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - content->AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0) {
        // The drag's speed, smoothed over about a tenth of a second.
        const glm::vec2 dragVelocity = (content->AnchoredPosition() - prevPosition_) / dt;
        // A frame of 0.02 seconds closes a fifth of the gap, so from rest a drag at 500 gives 100;
        // frames of 0.1 seconds or more take the new speed whole.
        velocity_ += (dragVelocity - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    scrolling_ = false;
    // Must follow the speed sampling above, because it overwrites prevPosition_.
    ReportIfMoved();
}

void ScrollRect::RememberState() {
    if (RectTransform* content = Content()) prevPosition_ = content->AnchoredPosition();
    prevViewBounds_ = ViewBounds();
    prevContentBounds_ = ContentBounds();
}

void ScrollRect::ReportIfMoved() {
    RectTransform* content = Content();
    if (!content) return;
    // The bounds are compared too, so resizing the view or the content is reported even when the
    // position stays.
    if (content->AnchoredPosition() == prevPosition_ && ViewBounds() == prevViewBounds_ &&
        ContentBounds() == prevContentBounds_)
        return;
    // Remembered before the listeners run, so a move made by one of them is noticed on the next
    // check.
    RememberState();
    const glm::vec2 position = NormalizedPosition();
    // A persistent call may destroy this component; the reference then reads null and the member
    // is not touched.
    Ref<ScrollRect> self(this);
    if (!onValueChangedCalls_.empty()) InvokePersistentCalls(*this, onValueChangedCalls_, std::monostate{});
    if (self) onValueChanged_.Invoke(position);
}

} // namespace lumbera
