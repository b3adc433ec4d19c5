#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

class ComponentRegistry;

// Shows its own object while a toggle's value differs from InvertValue (for the value-changed event).
class ToggleSetActive : public Component {
    LUMBERA_TYPE(ToggleSetActive, Component)
public:
    using Component::Component;
    bool Steps() const override { return false; }

    void OnToggleChange(bool isOn);

    bool InvertValue = false;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
