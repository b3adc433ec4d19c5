#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

class ComponentRegistry;

// Sizes a background image, when created, to cover the whole canvas of ScreenRatioInfo (which must have been
// set by then), keeping the picture's proportions and overflowing on one axis. On an object without an image
// it removes itself.
class UIBackGroundSet : public Component {
    LUMBERA_TYPE(UIBackGroundSet, Component)
public:
    using Component::Component;

    void Awake() override;

    bool JustFullScreen = false; // the canvas size, whatever the picture
    bool UseImageRatio = true;   // the sprite texture's width / height, stored into UseRatio
    float UseRatio = 0.56f;      // width / height

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
