#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace lumbera {

class ComponentRegistry;
class Transform;

// A conveyor of three scenery segments, its children "obj_1", "obj_2" and "obj_3", each mapSize long: they start
// at z = mapSize, 0 and -mapSize and move towards -z at speed; one that passes -1.5 × mapSize re-enters at
// +1.5 × mapSize (the distance it went past is dropped).
class SceneBgMove : public Component {
    LUMBERA_TYPE(SceneBgMove, Component)
public:
    using Component::Component;

    float speed = 10.0f;
    float mapSize = 2400.0f;
    std::vector<Ref<Transform>> bulidObj;

    void Start() override;
    void Update() override;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
