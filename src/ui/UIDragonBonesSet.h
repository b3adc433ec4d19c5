#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

class ComponentRegistry;

// Scales a skeletal animation shown in the UI to the real canvas (ScreenRatioInfo, set by then) when created:
// by the canvas width on screens wider than UseRatio, by the height otherwise.
class UIDragonBonesSet : public Component {
    LUMBERA_TYPE(UIDragonBonesSet, Component)
public:
    using Component::Component;
    bool Steps() const override { return false; }
    void Awake() override;

    float SizeRatio = 12.84f;
    float UseRatio = 0.56f; // width / height

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
