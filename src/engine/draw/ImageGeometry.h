#pragma once

#include "engine/ui/Image.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <vector>

namespace lumbera {

// A corner of an image's geometry: where it lies in the drawn rectangle (0..width, 0..height, y up) and which
// point of the sprite it shows (fractions of the sprite's rectangle, y up).
struct ImagePoint {
    glm::vec2 pos;
    glm::vec2 tex;
};
// Four corners in order around the quad; a triangle repeats its last corner.
using ImageQuad = std::array<ImagePoint, 4>;

// The most quads a tiled image makes; past that its tiles are drawn larger, so a tiny sprite over a big
// rectangle stays cheap.
constexpr size_t kMaxImageTiles = 4096;

// A nine-patch of a rectangle of that size: the sprite's borders (left, bottom, right, top, in its pixels,
// which are canvas units) keep their size at the corners, shrunk in proportion where the rectangle is smaller
// than two borders. The middle parts are stretched, or with tileMiddle repeated at the sprite's own size
// (the last tile cut off). A sprite without borders tiles as a whole.
void SlicedQuads(glm::vec2 size, glm::vec2 spriteSize, glm::vec4 border, bool tileMiddle, std::vector<ImageQuad>& out);

// The part of a rectangle that a fill up to amount (0..1) covers, as the image's fill method, origin and
// direction say: horizontal and vertical fills from an edge, radial ones sweeping around a corner (90), the
// middle of an edge (180) or the centre (360).
void FilledQuads(glm::vec2 size, Image::FillMethod method, int origin, bool clockwise, float amount,
                 std::vector<ImageQuad>& out);

} // namespace lumbera
