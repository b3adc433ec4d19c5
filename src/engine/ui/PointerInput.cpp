#include "engine/ui/PointerInput.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace lumbera {

namespace {

// Two presses on the same handler this close (unscaled seconds) count as one more click in a row.
constexpr double kMultiClickSeconds = 0.3;
constexpr float kDefaultDragThreshold = 10.0f;

template <class I> bool HasHandler(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

// The nearest object from `from` up the tree with a component that takes the event.
template <class I> SceneObject* HandlerObject(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->Parent())
        if (!o->IsDestroyed() && HasHandler<I>(*o)) return o;
    return nullptr;
}

// Runs call on every component of the object that takes the event; one that throws is reported and the
// others still run. A handler may destroy any of them: each is looked up again before its turn.
template <class I, class F> void Execute(SceneObject* o, const char* what, F&& call) {
    if (!o || o->IsDestroyed()) return;
    std::vector<Ref<Component>> handlers;
    for (const auto& c : o->Components())
        if (dynamic_cast<I*>(c.get())) handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        o->GetEngine().RunHook(what, [&] { call(*dynamic_cast<I*>(c)); });
    }
}

} // namespace

PointerInput::PointerInput(Engine& engine) : engine_(engine) {
    engine.AddFrameSystem(FramePhase::Input, "pointer input", [this] { Process(); });
}

PointerInput& PointerInput::Of(Engine& engine) { return engine.Singleton<PointerInput>(); }

float PointerInput::DragThreshold() const {
    const EventSystem* system = eventSystem_.Get();
    return system ? float(system->PixelDragThreshold()) : kDefaultDragThreshold;
}

void PointerInput::Push(const PointerAction& action) { queue_.push_back({action}); }

void PointerInput::Click(const glm::vec2& at, int pointerId) {
    Push({PointerAction::Kind::Down, at, {}, pointerId});
    Push({PointerAction::Kind::Up, at, {}, pointerId});
}

void PointerInput::Drag(const glm::vec2& from, const glm::vec2& by, double seconds, int pointerId) {
    Gesture g;
    g.action = {PointerAction::Kind::Down, from, {}, pointerId};
    g.drag = true;
    g.by = by;
    // A drag that would never end would hold back all input after it.
    g.seconds = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
    queue_.push_back(g);
}

const PointerEventData* PointerInput::Pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

const PointerEventData* PointerInput::CurrentPointer() const {
    for (const auto& [id, state] : pointers_)
        if (state.pressed) return &state.data;
    return pointers_.empty() ? nullptr : &pointers_.begin()->second.data;
}

void PointerInput::Process() {
    if (source_) {
        polled_.clear();
        source_->Poll(polled_);
        for (const PointerAction& a : polled_) Push(a);
    }
    const double dt = engine_.GetTime().unscaledDeltaTime;
    // Handlers may queue more; a deque keeps the front in place meanwhile.
    while (!queue_.empty()) {
        if (!Advance(queue_.front(), dt)) break;
        queue_.pop_front();
    }
}

bool PointerInput::Advance(Gesture& g, double dt) {
    if (!g.drag) {
        Deliver(g.action);
        return true;
    }
    PointerAction a = g.action;
    if (!g.started) {
        g.started = true;
        Deliver(a);
        if (g.seconds > 0) return false;
    } else {
        g.elapsed += dt;
    }
    const double t = g.seconds > 0 ? std::min(1.0, g.elapsed / g.seconds) : 1.0;
    a.kind = PointerAction::Kind::Move;
    a.position = g.action.position + g.by * float(t);
    Deliver(a);
    if (t < 1.0) return false;
    a.kind = PointerAction::Kind::Up;
    Deliver(a);
    return true;
}

SceneObject* PointerInput::Target(const glm::vec2& point, SceneObject** hit) {
    UiSystem::Hit h = UiSystem::Of(engine_).HitTest(point);
    *hit = h.graphic ? &h.graphic->GetSceneObject() : nullptr;
    return h.interactable ? *hit : nullptr;
}

void PointerInput::Deliver(const PointerAction& action) {
    PointerState& p = pointers_[action.pointerId];
    p.data.pointerId = action.pointerId;
    p.data.delta = action.position - p.data.position;
    p.data.position = action.position;
    SceneObject* hitObject = nullptr;
    Ref<SceneObject> target = Target(action.position, &hitObject);
    Ref<SceneObject> hit = hitObject;
    switch (action.kind) {
    case PointerAction::Kind::Down:
        // A second press without a release ends the first one where the pointer is.
        if (p.pressed) Up(p, target.Get());
        UpdateHover(p, target.Get());
        Down(p, target.Get(), hit.Get());
        break;
    case PointerAction::Kind::Move:
        UpdateHover(p, target.Get());
        Move(p);
        break;
    case PointerAction::Kind::Up:
        UpdateHover(p, target.Get());
        if (!p.pressed) break;
        if (p.data.delta != glm::vec2(0.0f)) Move(p);
        Up(p, target.Get());
        break;
    case PointerAction::Kind::Scroll:
        UpdateHover(p, target.Get());
        p.data.scrollDelta = action.scroll;
        Execute<IScrollHandler>(HandlerObject<IScrollHandler>(target.Get()), "OnScroll",
                                [&](IScrollHandler& h) { h.OnScroll(p.data); });
        p.data.scrollDelta = glm::vec2(0.0f);
        break;
    }
}

void PointerInput::Down(PointerState& p, SceneObject* target, SceneObject* hit) {
    PointerEventData& d = p.data;
    Ref<SceneObject> targetRef = target;
    d.pressPosition = d.position;
    d.delta = glm::vec2(0.0f);
    d.eligibleForClick = true;
    d.useDragThreshold = true;
    d.dragging = false;
    d.rawPointerPress = hit;
    p.pressed = true;

    SceneObject* press = HandlerObject<IPointerDownHandler>(target);
    Execute<IPointerDownHandler>(press, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // Without a down handler the click handler still makes the press its own.
    if (!press) press = HandlerObject<IPointerClickHandler>(targetRef.Get());
    const double now = engine_.GetTime().unscaledTime;
    const bool again = press && d.pointerPress == Ref<SceneObject>(press) && now - d.clickTime < kMultiClickSeconds;
    d.clickCount = again ? d.clickCount + 1 : 1;
    d.pointerPress = press;

    d.pointerDrag = HandlerObject<IDragHandler>(targetRef.Get());
    Execute<IInitializePotentialDragHandler>(
        d.pointerDrag.Get(), "OnInitializePotentialDrag",
        [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void PointerInput::Move(PointerState& p) {
    PointerEventData& d = p.data;
    if (!p.pressed || !d.pointerDrag) return;
    if (!d.dragging && (!d.useDragThreshold || glm::length(d.position - d.pressPosition) >= DragThreshold())) {
        d.dragging = true;
        d.eligibleForClick = false;
        Execute<IBeginDragHandler>(d.pointerDrag.Get(), "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // A press taken by another handler than the drag ends here.
        if (d.pointerPress && !(d.pointerPress == d.pointerDrag)) {
            Execute<IPointerUpHandler>(d.pointerPress.Get(), "OnPointerUp",
                                       [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.pointerPress.Reset();
        }
    }
    if (d.dragging) Execute<IDragHandler>(d.pointerDrag.Get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void PointerInput::Up(PointerState& p, SceneObject* target) {
    PointerEventData& d = p.data;
    Ref<SceneObject> targetRef = target;
    Execute<IPointerUpHandler>(d.pointerPress.Get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    SceneObject* clickHandler = HandlerObject<IPointerClickHandler>(targetRef.Get());
    if (d.eligibleForClick && clickHandler && d.pointerPress.Get() == clickHandler) {
        d.clickTime = engine_.GetTime().unscaledTime;
        Execute<IPointerClickHandler>(clickHandler, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging)
        Execute<IEndDragHandler>(d.pointerDrag.Get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    p.pressed = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerDrag.Reset();
    d.rawPointerPress.Reset();
    // pointerPress stays until the next down, to count clicks in a row.
}

void PointerInput::UpdateHover(PointerState& p, SceneObject* target) {
    PointerEventData& d = p.data;
    // The objects under the pointer now, from the target up; those that had the pointer before and are not
    // among them get an exit (a destroyed one drops out), the new ones an enter.
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = target; o; o = o->Parent()) chain.emplace_back(o);
    auto in = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    std::vector<Ref<SceneObject>> exits, enters;
    for (const auto& o : p.hovered)
        if (!in(chain, o)) exits.push_back(o);
    for (const auto& o : chain)
        if (!in(p.hovered, o)) enters.push_back(o);
    p.hovered = chain;
    d.pointerEnter = target;
    for (const auto& o : exits)
        Execute<IPointerExitHandler>(o.Get(), "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    for (const auto& o : enters)
        Execute<IPointerEnterHandler>(o.Get(), "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

} // namespace lumbera
