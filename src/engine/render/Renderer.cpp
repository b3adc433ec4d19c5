/*
 * Manages a renderer's material slots and works out the colour and texture a material draws with.
 * Asking for an own material swaps a copy into the slot and records it in copies_, which then
 * tells what needs no further copy and what to destroy at the end.
 */
#include "engine/render/Renderer.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

Material* Renderer::SharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().Get(); }

void Renderer::SetSharedMaterial(Material* m) {
    if (materials_.empty())
        materials_.emplace_back(m);
    else
        materials_.front() = m;
}

std::vector<Material*> Renderer::SharedMaterials() const {
    std::vector<Material*> out;
    for (const Ref<Material>& m : materials_) out.push_back(m.Get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& list) { materials_.assign(list.begin(), list.end()); }

// The index must lie within materials_; both callers see to that.
Material* Renderer::OwnCopy(size_t index) {
    Material* m = materials_[index].Get();
    if (!m) return nullptr;
    // The copy is recorded, not its source, so two slots sharing one material get a copy each.
    if (std::find(copies_.begin(), copies_.end(), Ref<Material>(m)) != copies_.end()) return m;
    auto* copy = GetEngine().CreateAsset<Material>(m->Name() + " (Instance)", *m);
    copies_.emplace_back(copy);
    materials_[index] = copy;
    return copy;
}

Material* Renderer::OwnMaterial() { return materials_.empty() ? nullptr : OwnCopy(0); }

std::vector<Material*> Renderer::OwnMaterials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < materials_.size(); ++i) out.push_back(OwnCopy(i));
    return out;
}

glm::vec4 Renderer::DrawColor(const Material* m) const {
    glm::vec4 c(1.0f);
    for (const char* name : {Material::kColor, Material::kTint}) {
        if (m)
            if (auto own = m->Values().FindColor(name)) c *= *own;
        if (auto tint = block_.FindColor(name)) c *= *tint;
    }
    std::optional<float> freeze = block_.FindFloat(Material::kFreeze);
    // A block value of 0 still counts as set, so it switches off the material's own freeze.
    if (!freeze && m) freeze = m->Values().FindFloat(Material::kFreeze);
    if (freeze && *freeze > 0.0f) {
        constexpr glm::vec3 kIce(0.55f, 0.85f, 1.0f);
        // A freeze of 0.5 gives k = 0.25 and takes a red of 1 to 0.8875; from 1 up, k stays at
        // 0.5.
        const float k = 0.5f * std::min(*freeze, 1.0f);
        c = glm::vec4(glm::mix(glm::vec3(c), kIce, k), c.a);
    }
    return c;
}

Texture* Renderer::DrawTexture(const Material* m) const {
    // Once the block has an entry its lookup result is final, with no fallback to the material.
    if (block_.HasTexture(Material::kMainTex)) return block_.FindTexture(Material::kMainTex);
    return m ? m->MainTexture() : nullptr;
}

void Renderer::OnDestroy() {
    for (const Ref<Material>& copy : copies_)
        if (Material* m = copy.Get()) GetEngine().Destroy(m);
    copies_.clear();
}

} // namespace lumbera
