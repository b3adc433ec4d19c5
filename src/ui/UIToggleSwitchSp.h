#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace lumbera {

class ComponentRegistry;
class Toggle;

// Shows an object exactly while a toggle is off (for the toggle's value-changed event).
class UIToggleSwitchSp : public Component {
    LUMBERA_TYPE(UIToggleSwitchSp, Component)
public:
    using Component::Component;
    bool Steps() const override { return false; }

    // A null toggle changes nothing.
    void switchSp(Toggle* toggle);

    Ref<SceneObject> onDisableSp;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
