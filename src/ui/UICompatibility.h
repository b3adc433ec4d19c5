#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

class ComponentRegistry;

// The touch-gesture kit's UI compatibility switch, a platform setting kept per engine. There is no gesture
// kit in this shell, so the switch is only recorded, for whatever reads it.
struct TouchGestureSettings {
    bool uiCompatibility = false;
};

// Sets the switch, for events wired in templates and for scripts.
class UICompatibility : public Component {
    LUMBERA_TYPE(UICompatibility, Component)
public:
    using Component::Component;

    void SetCompatibility(bool value);

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
