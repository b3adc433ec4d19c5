#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

#include <glm/vec4.hpp>

namespace lumbera {

class ComponentRegistry;

// The tints a selectable gives its target graphic in each state.
struct ColorBlock {
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

// Base of the widgets a player operates (button, toggle, slider): whether it takes input, and how its
// target graphic shows the state it is in. The state follows the pointer (inside: highlighted; pressed
// inside: pressed) unless the widget, or a canvas group above it, is not interactable (disabled). A colour
// tint transition fades the target graphic's state tint to the state's colour times the multiplier over
// fadeDuration seconds of unscaled time (at once for 0).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    LUMBERA_TYPE(Selectable, Component)
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    using Component::Component;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable itself and not blocked by a canvas group above it.
    bool IsInteractable() const;
    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition t);
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* g);
    SelectionState CurrentState() const { return state_; }
    bool IsPointerInside() const { return pointerInside_; }
    bool IsPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnPointerEnter(PointerEventData& event) override;
    void OnPointerExit(PointerEventData& event) override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    // Works the state out again and starts the transition towards it (at once when instant).
    void RefreshState(bool instant = false);

private:
    friend void RegisterSelectableComponents(ComponentRegistry& registry);
    glm::vec4 TintFor(SelectionState s) const;
    int TransitionValue() const { return int(transition_); }
    void SetTransitionValue(int t) { SetTransition(t == 0 ? Transition::None : Transition::ColorTint); }

    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    Ref<Graphic> targetGraphic_;

    SelectionState state_ = SelectionState::Normal;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    // The running fade of the target's tint.
    glm::vec4 fadeFrom_{1.0f};
    glm::vec4 fadeTo_{1.0f};
    double fadeElapsed_ = 0;
    bool fading_ = false;
};

} // namespace lumbera
