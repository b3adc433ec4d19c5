#include "engine/draw/ImageGeometry.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace lumbera {

namespace {

// One stretch of an axis: positions [p0, p1] showing the sprite's [t0, t1].
struct Span {
    float p0, p1, t0, t1;
};

// One axis of a nine-patch, cut into the spans it draws (middle tiles of tileLength, 0: stretched).
std::vector<Span> AxisSpans(float size, float sprite, float low, float high, float tileLength) {
    std::vector<Span> out;
    if (size <= 0 || sprite <= 0) return out;
    const float texLow = std::clamp(low / sprite, 0.0f, 1.0f);
    const float texHigh = std::clamp(1.0f - high / sprite, texLow, 1.0f);
    if (low + high > size) { // too small for both borders: they share it in proportion
        const float k = size / (low + high);
        low *= k;
        high *= k;
    }
    if (low > 0) out.push_back({0, low, 0, texLow});
    const float middle = size - low - high;
    if (middle > 0) {
        if (tileLength <= 0) {
            out.push_back({low, low + middle, texLow, texHigh});
        } else {
            for (float at = 0; at < middle; at += tileLength) {
                const float length = std::min(tileLength, middle - at);
                out.push_back({low + at, low + at + length, texLow, texLow + (texHigh - texLow) * length / tileLength});
            }
        }
    }
    if (high > 0) out.push_back({size - high, size, texHigh, 1});
    return out;
}

ImageQuad QuadOf(const Span& x, const Span& y) {
    return {ImagePoint{{x.p0, y.p0}, {x.t0, y.t0}}, ImagePoint{{x.p0, y.p1}, {x.t0, y.t1}},
            ImagePoint{{x.p1, y.p1}, {x.t1, y.t1}}, ImagePoint{{x.p1, y.p0}, {x.t1, y.t0}}};
}

// The points of a convex polygon on the side of the line through c where dot(normal, p - c) >= 0.
std::vector<glm::vec2> ClipHalfPlane(const std::vector<glm::vec2>& polygon, glm::vec2 c, glm::vec2 normal) {
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const float da = glm::dot(normal, a - c), db = glm::dot(normal, b - c);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

glm::vec2 Direction(float degrees) { return {std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees))}; }

// The unit square's part inside the wedge around c from angle lo to hi (at most a quarter turn apart),
// scaled to the rectangle, as a fan of quads.
void WedgeQuads(glm::vec2 size, glm::vec2 c, float lo, float hi, std::vector<ImageQuad>& out) {
    const glm::vec2 a = Direction(lo), b = Direction(hi);
    std::vector<glm::vec2> polygon = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    polygon = ClipHalfPlane(polygon, c, {-a.y, a.x}); // left of the ray at lo
    polygon = ClipHalfPlane(polygon, c, {b.y, -b.x}); // right of the ray at hi
    auto point = [&](size_t i) { return ImagePoint{polygon[i] * size, polygon[i]}; };
    for (size_t i = 1; i + 1 < polygon.size(); i += 2) {
        const size_t last = std::min(i + 2, polygon.size() - 1);
        out.push_back({point(0), point(i), point(i + 1), point(last)});
    }
}

} // namespace

void SlicedQuads(glm::vec2 size, glm::vec2 spriteSize, glm::vec4 border, bool tileMiddle, std::vector<ImageQuad>& out) {
    out.clear();
    glm::vec2 tile{0, 0};
    if (tileMiddle) {
        tile = {spriteSize.x - border.x - border.z, spriteSize.y - border.y - border.w};
        // Tiles so many that they would flood the frame are drawn larger instead.
        for (int axis = 0; axis < 2; ++axis)
            if (tile[axis] < 0) tile[axis] = 0;
        auto count = [&](int axis) {
            return tile[axis] > 0 ? std::ceil(std::max(size[axis], 0.0f) / tile[axis]) : 1.0f;
        };
        while (count(0) * count(1) > float(kMaxImageTiles)) tile *= 2.0f;
    }
    const auto xs = AxisSpans(size.x, spriteSize.x, border.x, border.z, tile.x);
    const auto ys = AxisSpans(size.y, spriteSize.y, border.y, border.w, tile.y);
    for (const Span& y : ys)
        for (const Span& x : xs) out.push_back(QuadOf(x, y));
}

void FilledQuads(glm::vec2 size, Image::FillMethod method, int origin, bool clockwise, float amount,
                 std::vector<ImageQuad>& out) {
    out.clear();
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (!(amount > 0) || size.x <= 0 || size.y <= 0) return;
    using M = Image::FillMethod;
    if (method == M::Horizontal || method == M::Vertical) {
        const bool fromHigh = origin % 2 == 1; // right or top
        Span along{fromHigh ? 1 - amount : 0, fromHigh ? 1 : amount, 0, 0};
        along.t0 = along.p0;
        along.t1 = along.p1;
        const Span whole{0, 1, 0, 1};
        ImageQuad q = method == M::Horizontal ? QuadOf(along, whole) : QuadOf(whole, along);
        for (ImagePoint& p : q) p.pos *= size;
        out.push_back(q);
        return;
    }
    // Centre of the sweep in the unit square, the angle its quarter, half or whole turn starts from when
    // going counter-clockwise, and how far it turns.
    glm::vec2 c{0.5f, 0.5f};
    float base = 0, turn = 360;
    origin = std::clamp(origin, 0, 3);
    if (method == M::Radial90) {
        const glm::vec2 corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; // bottom-left, then clockwise
        const float bases[] = {0, 270, 180, 90};
        c = corners[origin];
        base = bases[origin];
        turn = 90;
    } else if (method == M::Radial180) {
        const glm::vec2 edges[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}}; // bottom, left, top, right
        const float bases[] = {0, 270, 180, 90};
        c = edges[origin];
        base = bases[origin];
        turn = 180;
    } else {
        const float starts[] = {270, 180, 90, 0}; // pointing at the bottom, left, top, right edge
        base = starts[origin];
    }
    // Clockwise sweeps start where counter-clockwise ones end (a whole turn ends where it starts).
    const float start = clockwise && turn < 360 ? base + turn : base;
    const float sweep = (clockwise ? -turn : turn) * amount;
    const int pieces = int(std::ceil(std::fabs(sweep) / 90.0f - 1e-4f));
    for (int i = 0; i < std::max(pieces, 1); ++i) {
        const float a = start + sweep * float(i) / float(std::max(pieces, 1));
        const float b = start + sweep * float(i + 1) / float(std::max(pieces, 1));
        WedgeQuads(size, c, std::min(a, b), std::max(a, b), out);
    }
}

} // namespace lumbera
