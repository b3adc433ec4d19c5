#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

class ComponentRegistry;

// Turns its object about the screen axis at a steady speed of game time, so a waiting indicator keeps moving.
class LoadingSpinner : public Component {
    LUMBERA_TYPE(LoadingSpinner, Component)
public:
    using Component::Component;

    float degreesPerSecond = -360.0f; // negative turns clockwise on screen

    void Update() override;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
