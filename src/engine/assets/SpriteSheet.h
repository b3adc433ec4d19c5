#pragma once

#include "engine/scene/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// One sprite of an image's "X.sprites.json":
// {"sprites": [{"name", "rect": [x, y, w, h], "pivot": [px, py], "border": [left, bottom, right, top]}]}
// (rect in pixels as Sprite has it; pivot optional, (0.5, 0.5) when left out; border optional, in pixels, none
// when left out).
struct SpriteSheetEntry {
    std::string name;
    Rect rect;
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec4 border{0, 0, 0, 0};
};

// Null with error ("/sprites/1/rect: expected an array of 4 numbers") on bad JSON, a bad shape, a name used
// twice or a border that does not fit its rectangle.
std::optional<std::vector<SpriteSheetEntry>> ParseSpriteSheet(std::string_view json, std::string& error);

} // namespace lumbera
