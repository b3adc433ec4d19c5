#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

#include <glm/vec3.hpp>

namespace lumbera {

class Engine;

// One link of a hanging line: it trails the point above it, resting a fixed distance below it, and goes away
// as soon as that point is gone.
class FloatLinePoint : public Component {
    LUMBERA_TYPE(FloatLinePoint, Component)
public:
    // The share of the way to its resting place a point covers each frame.
    static constexpr float kFollow = 0.75f;

    using Component::Component;

    Ref<SceneObject> parentObj;

    // Where the point rests: below the parent by the line's point distance.
    glm::vec3 RestPosition() const;

    void Start() override;
    void Update() override;
};

} // namespace lumbera
