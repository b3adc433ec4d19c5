#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

// Clips what lies below it (drawing and pointer hits) to its own rectangle.
class RectMask : public Component {
    LUMBERA_TYPE(RectMask, Component)
public:
    using Component::Component;
    bool Steps() const override { return false; }
};

} // namespace lumbera
