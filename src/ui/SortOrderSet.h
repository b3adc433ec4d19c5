#pragma once

#include "engine/scene/Component.h"

#include <cstdint>

namespace lumbera {

class ComponentRegistry;

// Gives the renderer (or sprite renderer) of its object a sorting order (for template events).
class SortOrderSet : public Component {
    LUMBERA_TYPE(SortOrderSet, Component)
public:
    using Component::Component;
    bool Steps() const override { return false; }

    // Nothing on an object without a renderer.
    void Set();

    int32_t Order = 0;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
