#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace lumbera {

class ComponentRegistry;
class Material;
class MeshRenderer;
class Transform;

// One link of a lightning chain: its mesh lies along local z from 0 to 1, so the object stands at the start,
// faces the end and is stretched along z to the gap's length. Glow balls sit at both ends; the texture repeats
// once per pxRatio of length and steps through vCount frames stacked vertically, vAnimSpeed frames a second.
// Two followed placements move the bolt in the frame they move.
class LightningAnim : public Component {
    LUMBERA_TYPE(LightningAnim, Component)
public:
    using Component::Component;

    float pxRatio = 1.0f;
    int32_t vCount = 5;
    float vAnimSpeed = 30.0f;
    Ref<MeshRenderer> render;
    Ref<Transform> mLightBallFrom;
    Ref<Transform> mLightBallTo;
    Ref<Material> m_material;
    float m_animOffset = 0.0f;
    float m_animTime = 0.0f;
    float m_subV = 0.0f;
    int32_t m_vIndex = 0;
    glm::vec3 m_fromPoint{0.0f};
    glm::vec3 m_toPoint{0.0f};
    Ref<Transform> m_fromTrans;
    Ref<Transform> m_toTrans;
    bool m_posDirty = false;

    void Awake() override;
    void Update() override;

    // Follows both placements (none: that end stays where it is) and lays the bolt out between them now.
    void SetPosition(Transform* fromTrans, Transform* toTrans);
    // Lays the bolt out between the two points now; placements followed before stay followed.
    void SetPosition(float x1, float y1, float z1, float x2, float y2, float z2);
    // Stretches, places and turns the bolt between the current points (the glow balls too).
    void SetLightningPos();

    static void Register(ComponentRegistry& registry);

private:
    Material* OwnMaterial();
    int32_t FrameCount() const { return vCount < 1 ? 1 : vCount; }
    std::string Owner() const;
    bool warnedRatio_ = false;
};

} // namespace lumbera
