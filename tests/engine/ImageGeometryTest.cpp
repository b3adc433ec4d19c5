#include "engine/draw/ImageGeometry.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

using namespace lumbera;

namespace {

// The area a quad covers (as the two triangles the device draws: 0-1-2 and 0-2-3).
float Area(const ImageQuad& q) {
    auto tri = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        const glm::vec2 u = b - a, v = c - a;
        return std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    };
    return tri(q[0].pos, q[1].pos, q[2].pos) + tri(q[0].pos, q[2].pos, q[3].pos);
}

float TotalArea(const std::vector<ImageQuad>& quads) {
    float total = 0;
    for (const ImageQuad& q : quads) total += Area(q);
    return total;
}

bool InsideUnit(const std::vector<ImageQuad>& quads) {
    for (const ImageQuad& q : quads)
        for (const ImagePoint& p : q)
            if (p.tex.x < -1e-4f || p.tex.x > 1 + 1e-4f || p.tex.y < -1e-4f || p.tex.y > 1 + 1e-4f) return false;
    return true;
}

// Sliced and tiled images cover their rectangle once, sample only inside their sprite, keep border corners at
// their size, and cut the number of tiles down when a tiny sprite would repeat too often.
TEST(ImageGeometry, SlicedAndTiledQuadsCoverTheRectangleOnce) {
    struct Case {
        const char* what;
        glm::vec2 size, sprite;
        glm::vec4 border;
        bool tiled;
        size_t quads; // 0: at most kMaxImageTiles
    };
    const Case cases[] = {
        {"nine-patch", {200, 100}, {9, 9}, {3, 3, 3, 3}, false, 9},
        {"left and right only", {200, 100}, {9, 9}, {3, 0, 3, 0}, false, 3},
        {"smaller than its borders", {4, 4}, {9, 9}, {3, 3, 3, 3}, false, 4},
        {"tiled whole sprite", {35, 20}, {10, 10}, {0, 0, 0, 0}, true, 4 * 2},
        {"tiled with borders", {23, 13}, {9, 9}, {3, 3, 3, 3}, true, 4 + 2 * 6 + 2 * 3 + 6 * 3},
        {"a pixel over a huge rectangle", {10000, 10000}, {1, 1}, {0, 0, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ImageQuad> quads;
        SlicedQuads(c.size, c.sprite, c.border, c.tiled, quads);
        if (c.quads) {
            EXPECT_EQ(quads.size(), c.quads);
        } else {
            EXPECT_LE(quads.size(), kMaxImageTiles);
        }
        EXPECT_NEAR(TotalArea(quads), c.size.x * c.size.y, c.size.x * c.size.y * 1e-4f);
        EXPECT_TRUE(InsideUnit(quads));
    }
    // The bottom-left corner keeps the border's size and shows the sprite's corner.
    std::vector<ImageQuad> quads;
    SlicedQuads({200, 100}, {9, 9}, {3, 2, 3, 2}, false, quads);
    EXPECT_EQ(quads[0][2].pos, glm::vec2(3, 2));
    EXPECT_NEAR(quads[0][2].tex.x, 3.0f / 9, 1e-6f);
    EXPECT_NEAR(quads[0][2].tex.y, 2.0f / 9, 1e-6f);
    // Nothing for an empty rectangle or sprite.
    SlicedQuads({0, 10}, {9, 9}, {}, true, quads);
    EXPECT_TRUE(quads.empty());
    SlicedQuads({10, 10}, {0, 9}, {}, false, quads);
    EXPECT_TRUE(quads.empty());
}

// Every fill covers the share of the rectangle its amount names, with its texture points where they lie.
TEST(ImageGeometry, FillsCoverTheirShare) {
    using M = Image::FillMethod;
    const glm::vec2 size{80, 80};
    for (M method : {M::Horizontal, M::Vertical, M::Radial90, M::Radial180, M::Radial360})
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false})
                for (int eighths = 0; eighths <= 8; ++eighths) {
                    SCOPED_TRACE(std::to_string(int(method)) + " origin " + std::to_string(origin) +
                                 (clockwise ? " cw " : " ccw ") + std::to_string(eighths));
                    std::vector<ImageQuad> quads;
                    FilledQuads(size, method, origin, clockwise, float(eighths) / 8, quads);
                    // Sweeps around a corner or an edge cover a share in step with their angle only where the
                    // square is symmetric about the ray they stop at.
                    const bool exact =
                        method == M::Horizontal || method == M::Vertical || method == M::Radial360 || eighths % 4 == 0;
                    if (exact) {
                        EXPECT_NEAR(TotalArea(quads), size.x * size.y * float(eighths) / 8, 1.0f);
                    }
                    for (const ImageQuad& q : quads)
                        for (const ImagePoint& p : q) EXPECT_LT(glm::length(p.pos - p.tex * size), 1e-3f);
                }
    std::vector<ImageQuad> quads;
    FilledQuads(size, M::Radial360, 0, true, std::nanf(""), quads);
    EXPECT_TRUE(quads.empty());
    FilledQuads({0, 80}, M::Horizontal, 0, true, 1, quads);
    EXPECT_TRUE(quads.empty());
}

} // namespace
