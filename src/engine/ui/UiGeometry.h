#pragma once

#include "engine/scene/RectTransform.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lumbera {

// Screen-space helpers of the layout, the drawing and the hit test. Screen space is the xy plane of the
// canvases' world; depth is dropped.

// The rectangle's corners (bottom-left, top-left, top-right, bottom-right) through the matrix.
inline std::array<glm::vec2, 4> ScreenCorners(const glm::mat4& m, const Rect& r) {
    const glm::vec2 o(m[3]), ax(m[0]), ay(m[1]);
    auto at = [&](float x, float y) { return o + ax * x + ay * y; };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

inline glm::vec2 LocalToScreen(const glm::mat4& m, const glm::vec2& local) {
    return glm::vec2(m[3]) + glm::vec2(m[0]) * local.x + glm::vec2(m[1]) * local.y;
}

template <class V> Rect ScreenBounds(const std::array<V, 4>& corners) {
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const V& c : corners) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The overlap; an empty rectangle (zero size) where there is none.
inline Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Edges included, so a point on the border of two touching rectangles hits the upper one.
inline bool Contains(const Rect& r, const glm::vec2& p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

// The screen point in the matrix's local coordinates; none when the matrix flattens the plane to a line.
inline std::optional<glm::vec2> LocalPoint(const glm::mat4& m, const glm::vec2& screen) {
    const glm::vec2 o(m[3]), ax(m[0]), ay(m[1]);
    const float det = ax.x * ay.y - ax.y * ay.x;
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const glm::vec2 d = screen - o;
    return glm::vec2((d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det);
}

} // namespace lumbera
