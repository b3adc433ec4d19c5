#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace lumbera {

class Camera;
class ComponentRegistry;
class RectTransform;
class Transform;

// Keeps a UI element over an object of the 3D world: each frame the followed object's world position (plus
// an offset) goes through the camera onto the parent rectangle, plus a UI offset. When the followed object
// is gone the element stays where it was.
class UIFollowWorldTransform : public Component {
    LUMBERA_TYPE(UIFollowWorldTransform, Component)
public:
    using Component::Component;

    // The component on obj, added when there is none.
    static UIFollowWorldTransform& Get(SceneObject& obj);
    // Starts following and places the element at once; on an element whose parent is not a UI rectangle the
    // component removes itself instead.
    void Init(Camera* c, Transform* worldTrans, const glm::vec3& worldOffset, const glm::vec2& uiOffset);
    void LateUpdate() override;

    Ref<Camera> m_camera;
    Ref<RectTransform> m_ParentRect;
    Ref<Transform> m_followTransform;
    Ref<Transform> m_thisTransform;
    glm::vec3 m_worldOffset{0.0f};
    glm::vec2 m_uiOffset{0.0f};

    static void Register(ComponentRegistry& registry);

private:
    void Place();
};

} // namespace lumbera
