#pragma once

#include "engine/scene/RectTransform.h"
#include "platform_if/RenderDevice.h"

#include <glm/vec4.hpp>

#include <cmath>
#include <optional>

// Conversions from the scene's colours and rectangles to what the render device takes, shared by the drawers.
namespace lumbera::draw {

inline RgbaColor ToRgba(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }

// Every pixel the rectangle touches, in whole pixels; none for an empty one.
inline std::optional<PixelRect> WholePixels(const Rect& r) {
    const int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
    const int x1 = int(std::ceil(r.x + r.width)), y1 = int(std::ceil(r.y + r.height));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace lumbera::draw
