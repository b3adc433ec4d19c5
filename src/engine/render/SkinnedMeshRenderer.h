#pragma once

#include "engine/render/Renderer.h"

namespace lumbera {

// A renderer of a mesh bent by bones. So far it carries what every renderer has (materials, property block,
// sorting, light map), which is what effects that recolour a creature's materials look for; it draws nothing yet.
class SkinnedMeshRenderer : public Renderer {
    LUMBERA_TYPE(SkinnedMeshRenderer, Renderer)
public:
    using Renderer::Renderer;
};

} // namespace lumbera
