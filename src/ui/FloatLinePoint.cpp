/*
 * Hangs a point below its parent: Start puts it at rest at once, then each Update closes part of
 * the gap to a rest position worked out afresh from wherever the parent is now.
 */
#include "ui/FloatLinePoint.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "ui/FloatLineManager.h"

namespace lumbera {

// Reads parentObj unguarded, so callers check it first.
glm::vec3 FloatLinePoint::RestPosition() const {
    const float dis = FloatLineManager::PointDis(GetEngine());
    return parentObj->GetTransform().Position() + glm::vec3(0.0f, -dis, 0.0f);
}

void FloatLinePoint::Start() {
    if (parentObj) GetTransform().SetPosition(RestPosition());
}

void FloatLinePoint::Update() {
    if (!parentObj) {
        GetEngine().Destroy(&GetSceneObject());
        return;
    }
    Transform& t = GetTransform();
    const glm::vec3 from = t.Position();
    // With kFollow at 0.75 and a still parent, a gap of 8 units is 2 after one frame and 0.5 after
    // two, whatever the frame's length.
    t.SetPosition(from + (RestPosition() - from) * kFollow);
}

} // namespace lumbera
