/*
 * Shows a skeleton through the ordinary mesh path of its scene object. Awake creates a mesh and a
 * material of its own and hands them to the filter and renderer. While enabled, the component is
 * registered with the SkeletonSystem; each StepSkeleton advances the player and then rewrites the
 * mesh from the player's quads. OnDestroy destroys both assets.
 */
#include "engine/anim/SkeletonAnimation.h"

#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"

namespace lumbera {

// An existing filter or renderer is reused, but its shared mesh or material is replaced by the
// skeleton's own. FillMesh comes last because it needs mesh_, material_ and the gathered player.
void SkeletonAnimation::Awake() {
    SceneObject& object = GetSceneObject();
    auto* filter = object.GetComponent<MeshFilter>();
    if (!filter) filter = object.AddComponent<MeshFilter>();
    auto* renderer = object.GetComponent<MeshRenderer>();
    if (!renderer) renderer = object.AddComponent<MeshRenderer>();
    Mesh* mesh = GetEngine().CreateAsset<Mesh>(object.Name() + " (Skeleton)");
    mesh_ = mesh;
    Material* material = GetEngine().CreateAsset<Material>(object.Name() + " (Skeleton)", "Sprites/Skeleton");
    material_ = material;
    if (filter) filter->SetSharedMesh(mesh);
    if (renderer) renderer->SetSharedMaterial(material);
    player_.Gather(*this);
    FillMesh();
}

void SkeletonAnimation::OnEnable() { GetEngine().Singleton<SkeletonSystem>().Add(*this); }

void SkeletonAnimation::OnDisable() {
    // The system is only looked up here, and without one there is nothing to leave.
    if (auto* system = GetEngine().FindSingleton<SkeletonSystem>()) system->Remove(*this);
}

void SkeletonAnimation::OnDestroy() {
    OnDisable();
    if (Mesh* m = mesh_.Get()) GetEngine().Destroy(m);
    if (Material* m = material_.Get()) GetEngine().Destroy(m);
}

void SkeletonAnimation::StepSkeleton(float deltaSeconds) {
    player_.Step(*this, deltaSeconds);
    FillMesh();
}

void SkeletonAnimation::FillMesh() {
    Mesh* mesh = mesh_.Get();
    if (!mesh) return;
    // Make the skeleton (and its setup pose) before the first step, so it draws from the first frame.
    player_.GetSkeleton(*this);
    const std::vector<SkeletonQuad>& quads = player_.Quads();
    // Only the first QuadCount quads belong to this frame, so the count is taken from there and
    // not from the size of the vector.
    const size_t n = player_.QuadCount();
    MeshData& data = mesh->EditData();
    data.vertices.resize(4 * n);
    data.colors.resize(4 * n);
    data.uv.resize(4 * n);
    data.triangles.resize(6 * n);
    for (size_t q = 0; q < n; ++q) {
        for (size_t i = 0; i < 4; ++i) {
            data.vertices[4 * q + i] = glm::vec3(quads[q].positions[i], 0.0f);
            data.colors[4 * q + i] = quads[q].color;
            data.uv[4 * q + i] = quads[q].uvs[i];
        }
        const int base = int(4 * q);
        // Two triangles share the corners 0 and 2 of the quad. The second quad has base 4 and
        // gives 4, 5, 6 and 4, 6, 7.
        const int tri[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        for (size_t i = 0; i < 6; ++i) data.triangles[6 * q + i] = tri[i];
    }
    if (Material* material = material_.Get()) {
        // The first quad's texture serves the whole mesh. With no quads the material keeps the
        // texture it had.
        Texture* texture = n > 0 ? const_cast<Texture*>(quads.front().texture) : nullptr;
        if (texture && material->MainTexture() != texture) material->SetMainTexture(texture);
    }
}

} // namespace lumbera
