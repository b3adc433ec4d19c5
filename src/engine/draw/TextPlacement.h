#pragma once

#include "engine/scene/RectTransform.h"
#include "engine/ui/DrawItem.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <optional>

namespace lumbera {

class Font;
class Text;

// A rectangle's local frame on the screen: where its bottom-left corner lands and the screen step of one
// local unit right and up (canvas scale and rotation included).
struct ScreenFrame {
    glm::vec2 origin;
    glm::vec2 right;
    glm::vec2 up;
    glm::vec2 At(float x, float y) const { return origin + x * right + y * up; }
};

// The frame of a local rectangle (0..width, 0..height from its bottom-left) that the item's corners show.
ScreenFrame FrameOf(const DrawItem& item, const Rect& local);

// Where a text's lines go and the pixel size its glyphs are rasterised at: its size times the screen pixels
// one unit of its rectangle takes (at most kMaxGlyphPixels; a larger text draws from glyphs of that size).
struct TextPlacement {
    static constexpr int kMaxGlyphPixels = 1024;

    const Font* font = nullptr;
    ScreenFrame frame;
    Rect local;
    float scale = 1;
    int pixelSize = 0;
    float magnify = 1;  // screen pixels per glyph pixel: 1 unless the size was cut to kMaxGlyphPixels
    size_t visible = 0; // lines
};

// None when the text shows nothing: no font, no text, an empty rectangle, no visible line or a size that
// rounds to no pixel.
std::optional<TextPlacement> PlaceText(const DrawItem& item, const Text& text);

} // namespace lumbera
