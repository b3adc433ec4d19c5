/*
 * Derives a widget's state from pointer flags and interactability and shows it as a tint on the
 * target graphic. Pointer handlers and setters update their fields, then call RefreshState, which
 * works the state out afresh and either applies the tint at once or records a fade. Update repeats
 * that, then advances the fade on unscaled time, so a fade moves only while Update runs.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace lumbera {

void Selectable::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    if (!on) pointerDown_ = false;
    RefreshState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(GetSceneObject()); }

void Selectable::SetTransition(Transition t) {
    if (t == transition_) return;
    // RefreshState leaves the graphic alone once the transition is None, so the tint goes back to
    // white here, before the switch.
    if (t == Transition::None)
        if (Graphic* g = TargetGraphic()) g->SetStateTint(glm::vec4(1.0f));
    transition_ = t;
    fading_ = false;
    RefreshState(true);
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    RefreshState();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    RefreshState(true);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshState();
}

void Selectable::OnEnable() { RefreshState(true); }

void Selectable::OnDisable() {
    pointerInside_ = false;
    pointerDown_ = false;
    RefreshState(true);
}

void Selectable::Update() {
    // A canvas group above may have changed since the last frame.
    RefreshState();
    if (!fading_) return;
    Graphic* g = TargetGraphic();
    if (!g || transition_ != Transition::ColorTint) {
        fading_ = false;
        return;
    }
    fadeElapsed_ += GetEngine().GetTime().unscaledDeltaTime;
    const float duration = colors_.fadeDuration;
    // With a fadeDuration of 0.1, 0.025 seconds give t = 0.25; the cap at 1 stops a long frame
    // from overshooting the target.
    const float t = duration > 0 ? std::min(1.0f, float(fadeElapsed_ / duration)) : 1.0f;
    g->SetStateTint(fadeFrom_ + (fadeTo_ - fadeFrom_) * t);
    if (t >= 1.0f) fading_ = false;
}

glm::vec4 Selectable::TintFor(SelectionState s) const {
    glm::vec4 c = colors_.normalColor;
    switch (s) {
    case SelectionState::Normal:
        break;
    case SelectionState::Highlighted:
        c = colors_.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colors_.pressedColor;
        break;
    case SelectionState::Disabled:
        c = colors_.disabledColor;
        break;
    }
    return c * colors_.colorMultiplier;
}

void Selectable::RefreshState(bool instant) {
    SelectionState s = SelectionState::Normal;
    if (!IsInteractable())
        s = SelectionState::Disabled;
    else if (pointerDown_ && pointerInside_)
        s = SelectionState::Pressed;
    else if (pointerInside_)
        s = SelectionState::Highlighted;
    const bool changed = s != state_;
    state_ = s;
    Graphic* g = TargetGraphic();
    if (transition_ != Transition::ColorTint || !g) return;
    const glm::vec4 target = TintFor(s);
    if (instant || colors_.fadeDuration <= 0 || !IsActiveAndEnabled()) {
        g->SetStateTint(target);
        fadeTo_ = target;
        fading_ = false;
        return;
    }
    // Update comes here every frame: without this return the elapsed time would restart at 0 each
    // time and the fade would never finish. Comparing the target as well lets new colours start a
    // fade within the same state.
    if (!changed && target == fadeTo_) return;
    // Starting from the tint now shown lets an interrupted fade turn to the new colour without a
    // jump.
    fadeFrom_ = g->StateTint();
    fadeTo_ = target;
    fadeElapsed_ = 0;
    fading_ = true;
}

} // namespace lumbera
