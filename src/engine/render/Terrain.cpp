/*
 * Holds a heightmap, answers height queries on it and keeps a drawable grid mesh in step with it.
 * Changes to the data end in Refresh, which rebuilds the whole mesh but does nothing while the
 * terrain is disabled; OnEnable therefore refreshes too, to catch up on what changed meanwhile.
 * Queries read the heights directly, so they work without a mesh.
 */
#include "engine/render/Terrain.h"

#include "engine/render/EnabledList.h"
#include "engine/render/TerrainMesh.h"
#include "engine/scene/Engine.h"

#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

// Samples are stored row by row: with resolution 3, sample (1, 2) is heights_[2 * 3 + 1], the
// eighth value. The second check covers a heights list shorter than the resolution asks for.
float Terrain::HeightAt(int x, int z) const {
    if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return 0.0f;
    const size_t i = size_t(z) * size_t(resolution_) + size_t(x);
    return i < heights_.size() ? heights_[i] * size_.y : 0.0f;
}

void Terrain::SetData(TerrainData* data) {
    data_ = data;
    // With null the link to the data is dropped, but the values copied from it earlier stay in
    // use.
    if (!data) return;
    resolution_ = data->Values().resolution;
    size_ = data->Values().size;
    // The heights are copied, so later changes to this terrain do not reach the data object.
    heights_ = data->Values().heights;
    Refresh();
}

void Terrain::SetDataField(ObjectRefValue ref) {
    Object* o = ResolveFieldObject(*this, ref.id);
    if (o && !o->Is<TerrainData>()) RefuseFieldObject(*this, StaticType().name, "terrainData", "TerrainData");
    SetData(Cast<TerrainData>(o));
}

void Terrain::SetMaterialField(ObjectRefValue ref) {
    Object* o = ResolveFieldObject(*this, ref.id);
    if (o && !o->Is<Material>()) RefuseFieldObject(*this, StaticType().name, "materialTemplate", "Material");
    SetMaterialTemplate(Cast<Material>(o));
}

void Terrain::OnEnable() {
    // Must be set before Refresh, which returns at once while it is false.
    drawing_ = true;
    EnabledList<Terrain>::Add(*this);
    Refresh();
}

void Terrain::OnDisable() {
    drawing_ = false;
    EnabledList<Terrain>::Remove(*this);
}

void Terrain::OnDestroy() {
    // The engine owns the mesh as an asset, so it would outlive this terrain unless destroyed
    // here.
    if (Mesh* mesh = mesh_.Get()) GetEngine().Destroy(mesh);
}

std::vector<Terrain*> Terrain::AllEnabled(Engine& engine) { return EnabledList<Terrain>::All(engine); }

void Terrain::Refresh() {
    if (!drawing_) return;
    // Made at the first refresh while enabled, then refilled in place, so whoever holds the mesh
    // sees the new ground.
    if (!mesh_.Get()) mesh_ = GetEngine().CreateAsset<Mesh>(GetSceneObject().Name() + " (Terrain)");
    Mesh& mesh = *mesh_.Get();
    MeshData grid = TerrainGridMesh(*this);
    // Triangles go first so the mesh never holds indices past its vertices.
    mesh.SetTriangles({});
    mesh.SetVertices(std::move(grid.vertices));
    mesh.SetNormals(std::move(grid.normals));
    mesh.SetUv(std::move(grid.uv));
    mesh.SetUv2(std::move(grid.uv2));
    mesh.SetTriangles(std::move(grid.triangles));
}

namespace {
// Where a local coordinate falls on the sample grid: the lower sample and the fraction towards the next one,
// clamped to the grid.
std::pair<int, float> TerrainGridCell(float local, float extent, int resolution) {
    const int last = resolution - 1;
    // A coordinate that is not a number (a script's 0 / 0) falls on the first sample rather than on no cell.
    const float along = std::isnan(local) ? 0.0f : local;
    const float at = extent > 0.0f ? std::clamp(along / extent, 0.0f, 1.0f) * float(last) : 0.0f;
    // The cell stops one short of the last sample so that cell + 1 exists. With resolution 5 and
    // extent 100, local 100 gives at = 4, cell 3 and fraction 1, which is the last sample itself.
    const int cell = std::min(int(std::floor(at)), last - 1);
    return {cell, at - float(cell)};
}
} // namespace

float Terrain::SampleHeight(const glm::vec3& worldPosition) const {
    if (resolution_ <= 0) return 0.0f;
    // One sample has no neighbour to blend with, and the grid cell would come out as -1.
    if (resolution_ == 1) return HeightAt(0, 0);
    const glm::vec3 local = worldPosition - GetSceneObject().GetTransform().Position();
    const auto [x, fx] = TerrainGridCell(local.x, size_.x, resolution_);
    const auto [z, fz] = TerrainGridCell(local.z, size_.z, resolution_);
    // Blends along x on the two rows around the point, then between the rows along z: heights 10
    // and 20 with fx 0.25 give 12.5 for a row.
    const float near = HeightAt(x, z) + (HeightAt(x + 1, z) - HeightAt(x, z)) * fx;
    const float far = HeightAt(x, z + 1) + (HeightAt(x + 1, z + 1) - HeightAt(x, z + 1)) * fx;
    return near + (far - near) * fz;
}

} // namespace lumbera
