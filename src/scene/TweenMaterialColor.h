#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace lumbera {

class ComponentRegistry;
class Material;

// Flashes one colour property of every skinned-mesh material of its object to a colour and back, once per
// request: each material tweens to the colour over tweenTime, then back to the colour it had when collected.
// Requests made while a flash runs are ignored.
class TweenMaterialColor : public Component {
    LUMBERA_TYPE(TweenMaterialColor, Component)
public:
    using Component::Component;

    // Materials that have the property, by instance id, and the colour each had when collected. Collected
    // materials stay even after a request for another property.
    std::map<int32_t, Ref<Material>> m_materials;
    std::map<int32_t, glm::vec4> m_materialColor;
    std::optional<std::string> m_colorProperty;
    int32_t m_sequenceCount = 0;

    void Init(const std::string& colorProperty, float r, float g, float b, float tweenTime);
    // Collects the own materials of the skinned-mesh renderers of the object and its active descendants that
    // have the property; nothing when that property was collected last.
    void InitMaterialData(const std::string& colorProperty);

    bool Steps() const override { return false; }

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
