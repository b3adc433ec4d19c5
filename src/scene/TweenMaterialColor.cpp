/*
 * Flashes a colour property on the skinned materials below an object and brings it back. Init
 * collects the materials through InitMaterialData, then queues a two-part tween sequence for each
 * live one. m_sequenceCount holds the number of sequences still running and blocks new requests
 * until it is back at zero.
 */
#include "scene/TweenMaterialColor.h"

#include "engine/assets/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenService.h"

#include <functional>

namespace lumbera {

namespace {
void ForEachSkinnedRendererBelow(SceneObject& object, const std::function<void(SkinnedMeshRenderer&)>& fn) {
    // An inactive object ends the walk for its whole subtree.
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components())
        if (c->Is<SkinnedMeshRenderer>()) fn(static_cast<SkinnedMeshRenderer&>(*c));
    for (size_t i = 0; i < object.ChildCount(); ++i) ForEachSkinnedRendererBelow(*object.Child(i), fn);
}
} // namespace

void TweenMaterialColor::InitMaterialData(const std::string& colorProperty) {
    // A repeated request reuses the collected materials and colours, so the base colour is not
    // read again from a material.
    if (m_colorProperty == colorProperty) return;
    m_colorProperty = colorProperty;
    ForEachSkinnedRendererBelow(GetSceneObject(), [&](SkinnedMeshRenderer& renderer) {
        Material* material = renderer.OwnMaterial();
        if (!material || !material->HasProperty(colorProperty)) return;
        const auto id = int32_t(material->Id().slot);
        m_materials[id] = Ref<Material>(material);
        m_materialColor[id] = material->GetColor(colorProperty);
    });
}

void TweenMaterialColor::Init(const std::string& colorProperty, float r, float g, float b, float tweenTime) {
    if (m_sequenceCount > 0) return;
    InitMaterialData(colorProperty);
    if (m_materials.empty()) return;
    const glm::vec4 target(r, g, b, 1.0f);
    TweenService& tweens = GetEngine().Singleton<TweenService>();
    // The sequences belong to this component, not to the materials: a material destroyed mid-flash is simply no
    // longer written, and its sequence still ends and counts down, so later requests are not blocked for good.
    const Ref<TweenMaterialColor> self(this);
    for (const auto& [id, ref] : m_materials) {
        Material* material = ref.Get();
        if (!material) continue; // destroyed since it was collected
        // The setter runs on later frames, after Init has returned, so it captures the reference
        // and the property name by value.
        auto set = [keep = ref, colorProperty](const glm::vec4& c) {
            if (Material* m = keep.Get()) m->SetColor(colorProperty, c);
        };
        // The way out starts at the present colour, avoiding a jump if it differs from the
        // collected one; the way back ends at the collected one. With tweenTime 0.2 both legs take
        // 0.4 together.
        const glm::vec4 now = material->GetColor(colorProperty);
        TweenHandle there = tweens.FromTo<glm::vec4>(now, target, tweenTime, set);
        TweenHandle back = tweens.FromTo<glm::vec4>(target, m_materialColor[id], tweenTime, set);
        // Counting down at the end of the second leg keeps requests blocked for the full flash:
        // three materials raise the count to 3, and the last to finish brings it to 0. Going
        // through self makes the callback harmless after the component is destroyed.
        back.OnComplete([self] {
            if (TweenMaterialColor* owner = self.Get()) --owner->m_sequenceCount;
        });
        tweens.Sequence().Append(there).Append(back).SetTarget(Ref<Object>(this));
        ++m_sequenceCount;
    }
}

void TweenMaterialColor::Register(ComponentRegistry& registry) {
    using T = TweenMaterialColor;
    registry.Register<T>(Fields<T>().Field<&T::m_sequenceCount>("m_sequenceCount"));
}

} // namespace lumbera
