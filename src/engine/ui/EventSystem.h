#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

// The scene object the UI expects to find: the settings of pointer event delivery. Pointer events work
// without one (with the default settings); the enabled one made last is the one in use.
class EventSystem : public Component {
    LUMBERA_TYPE(EventSystem, Component)
public:
    using Component::Component;

    // How far (screen pixels) a press moves before it becomes a drag.
    int PixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int px) { pixelDragThreshold_ = px < 0 ? 0 : px; }
    bool Steps() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

private:
    int pixelDragThreshold_ = 10;
};

} // namespace lumbera
