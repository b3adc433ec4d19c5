#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace lumbera {

class ComponentRegistry;
class Transform;

// Which axes a rotation turns about: the world's or the object's own.
enum class RotateSpace : int32_t { World = 0, Self = 1 };

// Spins its object without end: each frame it turns by the Euler angles RotateAxis × Speed × frame duration
// (degrees) about the world's axes or its own.
class RotateSelf : public Component {
    LUMBERA_TYPE(RotateSelf, Component)
public:
    using Component::Component;

    glm::vec3 RotateAxis{0.0f};
    float Speed = 0.0f;
    RotateSpace RelativeTo = RotateSpace::Self;
    Ref<Transform> m_trans; // the own placement, taken when it starts

    void Start() override;
    void Update() override;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
