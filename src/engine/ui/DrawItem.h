#pragma once

#include "engine/scene/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <optional>

namespace lumbera {

class Graphic;
class Sprite;
class Texture;

// One graphic as the drawing and the pointer hit test see it, in screen pixels from the bottom-left.
struct DrawItem {
    Graphic* graphic = nullptr;
    const RectTransform* rect = nullptr;
    // Where it draws (an image keeping its aspect draws inside its rectangle): bottom-left, top-left,
    // top-right, bottom-right.
    std::array<glm::vec2, 4> corners{};
    // The bounds of the corners.
    Rect screenRect;
    const Sprite* sprite = nullptr;
    const Texture* texture = nullptr;
    Rect uvRect{0, 0, 1, 1};
    // The graphic's colour with the canvas groups' alpha multiplied in.
    glm::vec4 color{1.0f};
    // The canvas groups' alpha alone (a custom graphic's vertices carry their own colours).
    float groupAlpha = 1.0f;
    // The masks' rectangles above it, intersected; none when no mask clips it.
    std::optional<Rect> clip;
    // False for a mask's graphic that is hidden: it is not drawn but still takes hits.
    bool visible = true;
    // Takes pointer hits: its own flag and every canvas group above blocking them.
    bool raycastTarget = true;
    // No canvas group above turned interaction off.
    bool interactable = true;
    // Position in the drawing order (later draws on top).
    int order = 0;
};

} // namespace lumbera
