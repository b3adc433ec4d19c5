#pragma once

#include "engine/assets/Material.h"
#include "engine/assets/MaterialProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec4.hpp>

#include <vector>

namespace lumbera {

class ComponentRegistry;

// What mesh and line renderers share: their materials, a property block of per-renderer overrides, the
// sorting layer and order, and the light map the renderer reads (index -1: none; scale x, scale y, offset x,
// offset y of its part of that light map).
//
// The shared materials are the assets the renderer was given; its own materials (material, materials) are
// copies it makes on first use, so changing them changes this renderer only. It destroys the copies it made
// when it is destroyed.
class Renderer : public Component {
    LUMBERA_TYPE(Renderer, Component)
public:
    using Component::Component;

    // The first shared material, or null.
    Material* SharedMaterial() const;
    void SetSharedMaterial(Material* m);
    std::vector<Material*> SharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& list);
    // The renderer's own copy of its first material (made now when it still shares it); null without one.
    Material* OwnMaterial();
    void SetOwnMaterial(Material* m) { SetSharedMaterial(m); }
    // Own copies of every material.
    std::vector<Material*> OwnMaterials();
    void SetOwnMaterials(const std::vector<Material*>& list) { SetSharedMaterials(list); }

    // Copies the block's values in (an empty block clears the overrides) and out.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block.values; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block.values = block_; }
    bool HasPropertyBlock() const { return !block_.Empty(); }
    const MaterialProperties& PropertyBlock() const { return block_; }

    int SortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer) { sortingLayer_ = layer; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    int LightmapIndex() const { return lightmapIndex_; }
    void SetLightmapIndex(int index) { lightmapIndex_ = index; }
    glm::vec4 LightmapScaleOffset() const { return lightmapScaleOffset_; }
    void SetLightmapScaleOffset(const glm::vec4& v) { lightmapScaleOffset_ = v; }

    // The colour and texture one material draws with: the material's "_Color" (white without one) times the
    // block's, times the material's and the block's "_Tex_Color", blended towards ice blue by half the
    // "_Bing_power" (the block's, else the material's); and the block's "_MainTex" when it sets one, else the
    // material's.
    glm::vec4 DrawColor(const Material* m) const;
    Texture* DrawTexture(const Material* m) const;

    bool Steps() const override { return false; }
    void OnDestroy() override;

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    Material* OwnCopy(size_t index);

    std::vector<Ref<Material>> materials_;
    std::vector<Ref<Material>> copies_; // the copies this renderer made
    MaterialProperties block_;
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
    int lightmapIndex_ = -1;
    glm::vec4 lightmapScaleOffset_{1.0f, 1.0f, 0.0f, 0.0f};
};

} // namespace lumbera
