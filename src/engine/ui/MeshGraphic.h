#pragma once

#include "engine/assets/Texture.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lumbera {

class ComponentRegistry;

// One corner of a custom graphic's geometry: a position in its rectangle's local coordinates (relative to the
// pivot, as the rectangle is), a colour, and a texture coordinate counted right and up from the bottom-left.
struct UiVertex {
    glm::vec2 position{0.0f};
    glm::vec4 color{1.0f};
    glm::vec2 uv{0.0f};
};

// The triangles a custom graphic draws: vertices and three indices per triangle into them.
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

// A graphic that fills its own triangles: the UI asks it to, through PopulateMesh, when its geometry was marked
// dirty or its rectangle changed, and draws what it filled (textured with its texture, white without one) until
// then. Vertex colours are drawn as they are, tinted only by a selectable's state and the canvas groups' alpha.
class MeshGraphic : public Graphic {
    LUMBERA_TYPE(MeshGraphic, Graphic)
public:
    using Graphic::Graphic;

    Texture* GetTexture() const { return texture_.Get(); }
    void SetTexture(Texture* t) { texture_ = t; }

    // The geometry is filled again before the next draw.
    void MarkGeometryDirty() { dirty_ = true; }
    bool GeometryDirty() const { return dirty_; }
    // Fills the geometry when it is dirty or the rectangle is no longer the one it was filled for. A fill that
    // fails logs why, naming the object, and leaves the geometry empty until it is marked dirty again.
    void UpdateGeometry();
    const UiMesh& Mesh() const { return mesh_; }
    // How many times the geometry was filled.
    int Rebuilds() const { return rebuilds_; }

protected:
    // Fills mesh (given empty) for the rectangle (local to the pivot); false with the reason when it cannot.
    // The plain graphic has no shape and draws nothing.
    virtual bool PopulateMesh(UiMesh& /*mesh*/, const Rect& /*rect*/, std::string& /*why*/) { return true; }

private:
    friend void RegisterUiComponents(ComponentRegistry& registry);
    Ref<Texture> texture_;
    UiMesh mesh_;
    Rect filledFor_{};
    bool dirty_ = true;
    int rebuilds_ = 0;
};

} // namespace lumbera
