#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace lumbera {

class ComponentRegistry;
class Terrain;

// Answers the height of the scene's ground at a point.
class SceneData : public Component {
    LUMBERA_TYPE(SceneData, Component)
public:
    using Component::Component;

    Ref<lumbera::Terrain> Terrain;

    // The terrain's sampled height at world (x, 0, z); 0 without a terrain.
    float GetHeight(float x, float z) const;

    bool Steps() const override { return false; }

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
