/*
 * Init stores the camera, the followed transform and both offsets, then places the element at
 * once; LateUpdate repeats the placement every frame. Both go through Place, which does nothing
 * while one of the four references is empty, so a component that has been added but not yet
 * initialised is harmless.
 */
#include "ui/UIFollowWorldTransform.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/RectTransform.h"
#include "ui/WorldToUi.h"

namespace lumbera {

UIFollowWorldTransform& UIFollowWorldTransform::Get(SceneObject& obj) {
    if (auto* c = obj.GetComponent<UIFollowWorldTransform>()) return *c;
    return *obj.AddComponent<UIFollowWorldTransform>();
}

void UIFollowWorldTransform::Init(Camera* c, Transform* worldTrans, const glm::vec3& worldOffset,
                                  const glm::vec2& uiOffset) {
    SceneObject* parent = GetSceneObject().Parent();
    auto* parentRect = parent ? Cast<RectTransform>(&parent->GetTransform()) : nullptr;
    if (!parentRect) {
        // Returns before a field is set, so after a failed first Init the references stay empty
        // and Place has no effect.
        GetEngine().Destroy(this);
        return;
    }
    m_camera = c;
    m_ParentRect = parentRect;
    m_followTransform = worldTrans;
    m_thisTransform = &GetTransform();
    m_worldOffset = worldOffset;
    m_uiOffset = uiOffset;
    Place();
}

void UIFollowWorldTransform::LateUpdate() { Place(); }

void UIFollowWorldTransform::Place() {
    const Transform* follow = m_followTransform.Get();
    const Camera* camera = m_camera.Get();
    const RectTransform* parent = m_ParentRect.Get();
    Transform* self = m_thisTransform.Get();
    if (!follow || !camera || !parent || !self) return;
    // The world offset is added before the projection, so under a perspective camera its size on
    // screen shrinks with distance. The UI offset is added afterwards, in the parent's local
    // units, and stays constant.
    const glm::vec2 p = WorldToUiLocal(GetEngine(), *camera, *parent, follow->Position() + m_worldOffset) + m_uiOffset;
    self->SetLocalPosition({p.x, p.y, 0.0f});
}

void UIFollowWorldTransform::Register(ComponentRegistry& registry) {
    using F = UIFollowWorldTransform;
    registry.Register<F>(Fields<F>()
                             .Reference<&F::m_camera>("m_camera")
                             .Reference<&F::m_ParentRect>("m_ParentRect")
                             .Reference<&F::m_followTransform>("m_followTransform")
                             .Reference<&F::m_thisTransform>("m_thisTransform")
                             .Field<&F::m_worldOffset>("m_worldOffset")
                             .Field<&F::m_uiOffset>("m_uiOffset"));
}

} // namespace lumbera
