#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace lumbera {

// Plays a click sound when the pointer clicks its object, whatever the effects switch says.
class UIButtonSound : public Component, public IPointerClickHandler {
    LUMBERA_TYPE(UIButtonSound, Component)
public:
    explicit UIButtonSound(SceneObject& owner) : Component(owner) {}

    // A clip path; set by templates.
    std::string soundName = "Music/sfx_ui_button_in";

    void OnPointerClick(PointerEventData& event) override;
    bool Steps() const override { return false; }
};

} // namespace lumbera
