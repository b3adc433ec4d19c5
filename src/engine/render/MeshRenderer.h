#pragma once

#include "engine/assets/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <vector>

namespace lumbera {

class ComponentRegistry;

// Holds the mesh its object's mesh renderer draws. The shared mesh is the asset it was given; mesh is its
// own copy, made on first use (so a script that changes it changes this object only) and destroyed with it.
class MeshFilter : public Component {
    LUMBERA_TYPE(MeshFilter, Component)
public:
    using Component::Component;

    Mesh* SharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* m) { mesh_ = m; }
    Mesh* OwnMesh();
    void SetOwnMesh(Mesh* m) { mesh_ = m; }

    bool Steps() const override { return false; }
    void OnDestroy() override;

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    Ref<Mesh> mesh_;
    Ref<Mesh> copy_;
};

// Draws its object's mesh filter's mesh with its materials through every camera that sees its layer: the
// mesh's vertices placed by the object's transform, each vertex's colour (white without colours) times the
// material's colour and the property block's, with depth test and write.
class MeshRenderer : public Renderer {
    LUMBERA_TYPE(MeshRenderer, Renderer)
public:
    using Renderer::Renderer;

    void OnEnable() override;
    void OnDisable() override;

    // The enabled mesh renderers on active objects, in the order they were enabled.
    static std::vector<MeshRenderer*> AllEnabled(Engine& engine);

    // True once per change of a mesh whose arrays do not fit (the drawer logs it then and draws nothing).
    bool FirstReportOf(const Mesh& mesh);

private:
    ObjectId reportedMesh_;
    uint64_t reportedVersion_ = 0;
};

} // namespace lumbera
