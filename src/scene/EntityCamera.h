#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/FrameTask.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace lumbera {

class Camera;
class ComponentRegistry;
class SceneObject;
class Transform;

// The game camera's rig: it follows a target at a height offset (or stands at a point), is turned by a down
// angle and a rotation angle, and holds its camera on its local z axis at a distance (perspective) or at its
// origin with the distance as orthographic size. Shake trembles the camera with a strength that fades over
// two seconds of game time.
class EntityCamera : public Component {
    LUMBERA_TYPE(EntityCamera, Component)
public:
    using Component::Component;

    // How long a shake runs, and how fast it fades and trembles.
    static constexpr double kShakeSeconds = 2.0;
    static constexpr double kShakeFade = 5.0;
    static constexpr double kShakeFrequency = 80.0; // radians per second of game time

    Ref<lumbera::Camera> Camera;
    Ref<Transform> m_entityTrans;
    Ref<Transform> m_thisTrans;
    glm::vec3 m_cameraDefaultPos{0.0f};
    float m_cameraDefaultSize = 0.0f;
    glm::vec3 m_forcePower{0.0f};
    int32_t m_projectionType = 0;
    glm::vec3 m_offset{0.0f};
    float m_CameraAngle = 0.0f;
    float m_CameraDistance = 0.0f;

    void Start() override;
    void LateUpdate() override;

    // Follows the entity (none: stops nothing, the rig keeps its place) at (0, yoffset, 0) from it.
    void SetCameraData(SceneObject* entity, float yoffset, int32_t projectionType, float downAngle, float rotateAngle,
                       float distance);
    // Puts the rig at the point; a target followed before still moves it in the next frame.
    void SetCameraData(float x, float y, float z, int32_t projectionType, float downAngle, float rotateAngle,
                       float distance);
    // 1 is orthographic, anything else perspective; the camera is laid out only when the type changes.
    void SetCameraProjectionType(int32_t type);
    // Strength per axis; replaces a running shake.
    void Shake(float x, float y, float z);

    static void Register(ComponentRegistry& registry);

private:
    void SetAngles(int32_t projectionType, float downAngle, float rotateAngle, float distance);
    void LayOutCamera();
    FrameTask ShakeTask();
    std::string Owner() const;
    bool warnedNoCamera_ = false;
    lumbera::Camera* CameraOrWarn(const char* what);
};

} // namespace lumbera
