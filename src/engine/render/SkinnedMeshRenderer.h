#pragma once

#include "engine/assets/Mesh.h"
#include "engine/core/ObjectId.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <string>
#include <vector>

namespace lumbera {

class ComponentRegistry;

// A renderer of a mesh bent by bones: each frame, before it is drawn, every vertex of the shared mesh is moved
// on the CPU by the bones it is weighted to (bone i's placement now times the mesh's bind pose i), into this
// object's space, and the result is drawn as a mesh renderer draws its mesh. Bones are the transforms of scene
// objects, listed in the order of the mesh's bind poses. A mesh without bone weights is drawn as it is.
class SkinnedMeshRenderer : public Renderer {
    LUMBERA_TYPE(SkinnedMeshRenderer, Renderer)
public:
    using Renderer::Renderer;

    Mesh* SharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* m) { mesh_ = m; }
    std::vector<Transform*> Bones() const;
    void SetBones(const std::vector<Transform*>& bones);

    void OnEnable() override;
    void OnDisable() override;
    static std::vector<SkinnedMeshRenderer*> AllEnabled(Engine& engine);

    // The mesh as the bones place it now (null without a mesh). When the bones do not fit the mesh (a missing
    // bone, fewer bones than bind poses) the arrays are empty, with one warning per change of the fault.
    const MeshData* Skin();

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    Ref<Mesh> mesh_;
    std::vector<Ref<Transform>> bones_;
    // Kept from frame to frame, so skinning allocates only when the mesh grows.
    MeshData skinned_;
    std::vector<glm::mat4> moves_;
    std::string reported_;
    // The mesh (and its version) whose triangles, colours and UVs skinned_ holds: skinning leaves them as they
    // are, so they are copied only when the mesh or its arrays change, not every time it is drawn.
    ObjectId copiedFrom_{};
    uint64_t copiedVersion_ = 0;
};

} // namespace lumbera
