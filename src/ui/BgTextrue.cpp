/*
 * Links a camera to a texture and that texture to other objects. Awake creates the render target
 * and points the camera at it; setBgTexture later puts the same target on another object's
 * material, so it has an effect only after Awake has run.
 */
#include "ui/BgTextrue.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

void BgTextrue::Awake() {
    const std::string owner = GetSceneObject().Name();
    // Created before the camera is looked up, so getBgTexture and setBgTexture have a target even
    // when the object has no camera.
    m_renderTexture = GetEngine().CreateAsset<RenderTexture>(owner + " BgTextrue", width, height, 32);
    cam = GetSceneObject().GetComponent<Camera>();
    Camera* camera = cam.Get();
    if (!camera) {
        GetEngine().GetLog().Warning("BgTextrue on '" + owner + "': no camera on the object to draw into its texture");
        return;
    }
    camera->SetTargetTexture(m_renderTexture.Get());
    camera->SetClearFlags(CameraClearFlags::SolidColor);
}

void BgTextrue::setBgTexture(SceneObject* bg) {
    // A missing target or object is passed over silently; only an object without a usable material
    // is worth a warning.
    RenderTexture* texture = m_renderTexture.Get();
    if (!texture || !bg) return;
    auto* renderer = bg->GetComponent<MeshRenderer>();
    Material* material = renderer ? renderer->OwnMaterial() : nullptr;
    if (!material) {
        GetEngine().GetLog().Warning("BgTextrue.setBgTexture: '" + bg->Name() +
                                     "' has no mesh renderer with a material");
        return;
    }
    material->SetMainTexture(texture);
}

void BgTextrue::Register(ComponentRegistry& registry) {
    using B = BgTextrue;
    registry.Register<B>(Fields<B>()
                             .Reference<&B::cam>("cam")
                             .Field<&B::width>("width")
                             .Field<&B::height>("height")
                             .Reference<&B::m_renderTexture>("m_renderTexture"));
}

} // namespace lumbera
