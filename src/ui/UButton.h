#pragma once

#include "engine/ui/Button.h"

namespace lumbera {

class ComponentRegistry;

// A button that takes at most one click (or submit) per cool-down of real time, which the game's time scale
// does not touch. Clicks and submits share the cool-down; one inside it is ignored and does not restart it.
class UButton : public Button {
    LUMBERA_TYPE(UButton, Button)
public:
    using Button::Button;

    void OnPointerClick(PointerEventData& event) override;
    // A keyboard or controller confirm.
    void OnSubmit();

    float ClickCD = 0.5f;        // seconds between two accepted clicks
    float m_lastClickTime = 0.f; // real seconds since start of the last accepted click

    static void Register(ComponentRegistry& registry);

private:
    // Whether the event passes the cool-down, which restarts when it does.
    bool Accept();
};

} // namespace lumbera
