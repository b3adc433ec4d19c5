// Mesh and terrain content files from bundles (downloaded with an update, so outside input at run time). The
// first byte picks the parser; what parses is then used as the client uses it: a mesh that reports no problem
// is bent by as many bones as it has bind poses, a terrain is sampled anywhere and turned into its grid mesh.
#include "engine/assets/Mesh.h"
#include "engine/assets/TerrainData.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/render/TerrainMesh.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kMostBones = 256; // more bind poses than a creature has: parsed, not bent

void BendMesh(lumbera::MeshData data) {
    if (!data.Problem().empty() || data.bindPoses.size() > kMostBones) return;
    lumbera::Engine engine;
    auto* mesh = engine.CreateAsset<lumbera::Mesh>("fuzz", data);
    lumbera::SceneObject* root = engine.CreateObject("Skin");
    std::vector<lumbera::Transform*> bones;
    for (size_t i = 0; i < data.bindPoses.size(); ++i) {
        lumbera::SceneObject* bone = engine.CreateObject("Bone", i == 0 ? root : &bones.back()->GetSceneObject());
        bone->GetTransform().SetLocalPosition({0.5f, float(i), 0.0f});
        bone->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 10.0f * float(i)});
        bones.push_back(&bone->GetTransform());
    }
    auto* skin = root->AddComponent<lumbera::SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetBones(bones);
    (void)skin->Skin();
    if (!bones.empty()) {
        engine.DestroyImmediate(&bones.back()->GetSceneObject());
        (void)skin->Skin(); // a bone gone: draws nothing
    }
}

void UseTerrain(const lumbera::TerrainDataValues& values) {
    lumbera::Engine engine;
    lumbera::SceneObject* ground = engine.CreateObject("Ground");
    auto* terrain = ground->AddComponent<lumbera::Terrain>();
    terrain->SetHeightmapResolution(values.resolution);
    terrain->SetSize(values.size);
    terrain->SetHeights(values.heights);
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float places[] = {-1.0f, 0.0f, 0.5f, values.size.x, values.size.z, 1e30f, kNan, kInf, -kInf};
    for (float x : places)
        for (float z : places) (void)terrain->SampleHeight({x, 0.0f, z});
    (void)lumbera::TerrainGridMesh(*terrain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string_view json(reinterpret_cast<const char*>(bytes + 1), size - 1);
    std::string error;
    if (bytes[0] % 2 == 0) {
        if (auto mesh = lumbera::ParseMeshJson(json, error)) BendMesh(std::move(*mesh));
    } else if (auto terrain = lumbera::ParseTerrainJson(json, error)) {
        UseTerrain(*terrain);
    }
    return 0;
}
