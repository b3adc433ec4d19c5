#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>

namespace lumbera {

class ComponentRegistry;
class SkeletonGraphic;

// The lobby background's UI skeleton: it idles for a whole 7 to 14 seconds, then plays "feilong1" once on
// track 0 and, switchTime seconds later, goes back to looping "idle".
class MainLobbyAnim : public Component {
    LUMBERA_TYPE(MainLobbyAnim, Component)
public:
    using Component::Component;

    Ref<SkeletonGraphic> _AnimatorGr;
    float switchTime = 5;
    float bg1Time = 0;  // countdown to the next flight
    float bg2Time = 0;  // time since the flight started
    int32_t bgAnim = 1; // 1 idle, 2 flying

    void Start() override;
    void Update() override;

    static void Register(ComponentRegistry& registry);

private:
    float NextIdleSeconds();
};

} // namespace lumbera
