#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/Component.h"

namespace lumbera {

// Hides its object for delayTime seconds of game time once the object starts, then shows it again.
class Delay : public Component {
    LUMBERA_TYPE(Delay, Component)
public:
    explicit Delay(SceneObject& owner);

    float delayTime = 1; // seconds; set by templates

    void Start() override;
    // Shows the object again; called delayTime seconds after Start, while the object is inactive.
    void DelayFunc();
};

} // namespace lumbera
