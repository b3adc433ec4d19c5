#pragma once

#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/TerrainData.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldValue.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace lumbera {

class ComponentRegistry;

// A ground of heights: a square heightmap of resolution x resolution samples (0..1 of the height; rows by
// growing z, each by growing x) spread over size (width along x, height, length along z, in world units) from
// the object's position, and the part of a light map it reads (index -1: none; scale x, scale y, offset x,
// offset y). Sample (x, z) lies at position + (x / (resolution - 1) * width, 0, z / (resolution - 1) * length).
//
// While it is enabled on an active object it is drawn as a mesh: its grid mesh (TerrainGridMesh), placed by its
// transform, with its material and light map, by every camera that sees its layer.
class Terrain : public Component {
    LUMBERA_TYPE(Terrain, Component)
public:
    using Component::Component;

    int HeightmapResolution() const { return resolution_; }
    void SetHeightmapResolution(int resolution) {
        resolution_ = resolution < 0 ? 0 : resolution;
        Refresh();
    }
    glm::vec3 Size() const { return size_; }
    void SetSize(const glm::vec3& size) {
        size_ = size;
        Refresh();
    }
    const std::vector<float>& Heights() const { return heights_; }
    void SetHeights(std::vector<float> heights) {
        heights_ = std::move(heights);
        Refresh();
    }
    // The world height of sample (x, z); 0 outside the heightmap or past the heights given.
    float HeightAt(int x, int z) const;
    // The height above the terrain's position at a world point, bilinear between the four samples around it;
    // a point outside takes the nearest edge's height. A heightmap of one sample is flat, of none is 0.
    float SampleHeight(const glm::vec3& worldPosition) const;

    int LightmapIndex() const { return lightmapIndex_; }
    void SetLightmapIndex(int index) {
        lightmapIndex_ = index;
        Refresh();
    }
    glm::vec4 LightmapScaleOffset() const { return lightmapScaleOffset_; }
    void SetLightmapScaleOffset(const glm::vec4& v) {
        lightmapScaleOffset_ = v;
        Refresh();
    }
    // The material it is drawn with (none: white).
    Material* MaterialTemplate() const { return material_.Get(); }
    void SetMaterialTemplate(Material* material) {
        material_ = material;
        Refresh();
    }
    // The grid mesh it draws; null until it was first enabled.
    Mesh* GridMesh() const { return mesh_.Get(); }

    // Takes resolution, size and heights from a loaded terrain file (null: keeps the ones it has).
    TerrainData* Data() const { return data_.Get(); }
    void SetData(TerrainData* data);

    bool Steps() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The enabled terrains on active objects, in the order they were enabled.
    static std::vector<Terrain*> AllEnabled(Engine& engine);

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    std::vector<double> HeightList() const { return {heights_.begin(), heights_.end()}; }
    void SetHeightList(std::vector<double> list) { heights_.assign(list.begin(), list.end()); }
    ObjectRefValue DataField() const { return {data_.Id()}; }
    void SetDataField(ObjectRefValue ref);
    ObjectRefValue MaterialField() const { return {material_.Id()}; }
    void SetMaterialField(ObjectRefValue ref);
    // Brings the drawn mesh up to date while enabled.
    void Refresh();

    int resolution_ = 0;
    glm::vec3 size_{0.0f};
    std::vector<float> heights_;
    Ref<TerrainData> data_;
    Ref<Material> material_;
    Ref<Mesh> mesh_;       // made and destroyed by this terrain
    bool drawing_ = false; // between its enable and disable
    int lightmapIndex_ = -1;
    glm::vec4 lightmapScaleOffset_{1.0f, 1.0f, 0.0f, 0.0f};
};

} // namespace lumbera
