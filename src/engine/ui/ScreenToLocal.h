#pragma once

#include "engine/scene/RectTransform.h"

#include <glm/vec2.hpp>

namespace lumbera {

// A screen point (pixels from the bottom-left corner) in the rectangle's local coordinates (relative to its
// pivot). Overlay canvases place their root so that world units are screen pixels.
inline glm::vec2 ScreenToLocal(const RectTransform& rect, const glm::vec2& screen) {
    return glm::vec2(rect.InverseTransformPoint(glm::vec3(screen, 0.0f)));
}

} // namespace lumbera
