/*
 * Moves a camera rig after a target or to a fixed point, turns it, and lays out and shakes the
 * camera it refers to. Both SetCameraData forms go through SetAngles to SetCameraProjectionType,
 * which calls LayOutCamera when the type changes. LayOutCamera records the rest position and size
 * that ShakeTask swings around, so a layout has to come before a shake.
 */
#include "scene/EntityCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

std::string EntityCamera::Owner() const { return "EntityCamera on '" + GetSceneObject().Name() + "'"; }

lumbera::Camera* EntityCamera::CameraOrWarn(const char* what) {
    lumbera::Camera* camera = Camera.Get();
    // The callers share one flag, so a rig without a camera logs a single warning, not one per
    // shake frame.
    if (!camera && !warnedNoCamera_) {
        warnedNoCamera_ = true;
        GetEngine().GetLog().Warning(Owner() + ": no camera to " + what + "; the rig moves without one");
    }
    return camera;
}

void EntityCamera::Start() { m_thisTrans = &GetTransform(); }

void EntityCamera::LateUpdate() {
    // A destroyed target reads as none, so the rig stays where it was.
    if (Transform* target = m_entityTrans.Get()) GetTransform().SetPosition(target->Position() + m_offset);
}

void EntityCamera::SetCameraData(SceneObject* entity, float yoffset, int32_t projectionType, float downAngle,
                                 float rotateAngle, float distance) {
    m_entityTrans = entity ? &entity->GetTransform() : nullptr;
    m_offset = {0.0f, yoffset, 0.0f};
    SetAngles(projectionType, downAngle, rotateAngle, distance);
}

void EntityCamera::SetCameraData(float x, float y, float z, int32_t projectionType, float downAngle, float rotateAngle,
                                 float distance) {
    GetTransform().SetPosition({x, y, z});
    SetAngles(projectionType, downAngle, rotateAngle, distance);
}

void EntityCamera::SetAngles(int32_t projectionType, float downAngle, float rotateAngle, float distance) {
    m_CameraAngle = downAngle;
    // Stored before the projection call, since LayOutCamera reads it from there.
    m_CameraDistance = distance;
    GetTransform().SetLocalEulerAngles({downAngle, rotateAngle, 0.0f});
    SetCameraProjectionType(projectionType);
}

void EntityCamera::SetCameraProjectionType(int32_t type) {
    if (type == m_projectionType) return;
    m_projectionType = type;
    if (lumbera::Camera* camera = CameraOrWarn("switch the projection of")) camera->SetOrthographic(type == 1);
    LayOutCamera();
}

void EntityCamera::LayOutCamera() {
    lumbera::Camera* camera = CameraOrWarn("lay out");
    if (!camera) return;
    Transform& t = camera->GetTransform();
    if (camera->Orthographic()) {
        // The camera refuses a size that is not above zero; what it kept is the rest size then.
        camera->SetOrthographicSize(m_CameraDistance);
        // The camera sits at the rig's origin here, so a near plane of -15 keeps what lies up to
        // 15 units behind it in view.
        camera->SetNearClipPlane(-15.0f);
        camera->SetFarClipPlane(15.0f);
        t.SetLocalPosition({0.0f, 0.0f, 0.0f});
    } else {
        t.SetLocalPosition({0.0f, 0.0f, -m_CameraDistance});
    }
    // Read back from the camera, so the rest values match what it really holds. A perspective
    // distance of 10 gives (0, 0, -10).
    m_cameraDefaultPos = t.LocalPosition();
    m_cameraDefaultSize = camera->OrthographicSize();
}

void EntityCamera::Shake(float x, float y, float z) {
    m_forcePower = {-x, -y, -z};
    // A shake still running would go on writing the camera alongside the new one.
    StopAllTasks();
    StartTask(ShakeTask());
}

FrameTask EntityCamera::ShakeTask() {
    double t = 0;
    co_await EndOfFrame{};
    for (;;) {
        co_await EndOfFrame{};
        const Time& time = GetEngine().GetTime();
        t += time.deltaTime;
        // The clamp keeps a long frame from overshooting zero: a deltaTime of 0.02 gives 0.1 and
        // leaves 90% of the strength, while 0.2 or more ends it at once.
        const auto blend = float(std::clamp(time.deltaTime * kShakeFade, 0.0, 1.0));
        m_forcePower += (glm::vec3(0.0f) - m_forcePower) * blend;
        const auto c = float(std::cos(time.time * kShakeFrequency));
        if (lumbera::Camera* camera = CameraOrWarn("shake")) {
            // Offsets start from the rest values, so they do not add up over frames. Moving an
            // orthographic camera in depth does not scale its picture, so there the size swings
            // instead, by the z strength alone.
            if (camera->Orthographic())
                camera->SetOrthographicSize(m_cameraDefaultSize + c * m_forcePower.z);
            else
                camera->GetTransform().SetLocalPosition(m_cameraDefaultPos + c * m_forcePower);
        }
        // Tested after the move. The strength is almost gone by then, about 0.00003 of it after
        // 100 frames of 0.02 seconds. With deltaTime 0, t stands still and the task runs on.
        if (t >= kShakeSeconds) co_return;
    }
}

void EntityCamera::Register(ComponentRegistry& registry) {
    using C = EntityCamera;
    registry.Register<C>(Fields<C>()
                             .Reference<&C::Camera>("Camera")
                             .Reference<&C::m_entityTrans>("m_entityTrans")
                             .Reference<&C::m_thisTrans>("m_thisTrans")
                             .Field<&C::m_cameraDefaultPos>("m_cameraDefaultPos")
                             .Field<&C::m_cameraDefaultSize>("m_cameraDefaultSize")
                             .Field<&C::m_forcePower>("m_forcePower")
                             .Field<&C::m_projectionType>("m_projectionType")
                             .Field<&C::m_offset>("m_offset")
                             .Field<&C::m_CameraAngle>("m_CameraAngle")
                             .Field<&C::m_CameraDistance>("m_CameraDistance"));
}

} // namespace lumbera
