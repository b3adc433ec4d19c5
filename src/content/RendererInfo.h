#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Ref.h"

#include <glm/vec4.hpp>

namespace lumbera {

// Which part of which installed light map a renderer draws with: the index into the list (-1: none) and the
// scale x, scale y, offset x, offset y of the renderer's area in that light map.
struct RendererInfo {
    Ref<Renderer> renderer;
    int lightmapIndex = -1;
    glm::vec4 lightmapOffsetScale{1.0f, 1.0f, 0.0f, 0.0f};
};

} // namespace lumbera
