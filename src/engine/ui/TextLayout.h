#pragma once

#include "platform_if/FontEngine.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace lumbera {

class Font;

// One line of a laid-out text: the bytes of the text it shows (line breaks and the spaces a wrap broke at
// left out) and its width in pixels.
struct TextLine {
    size_t begin = 0;
    size_t length = 0;
    float width = 0;
};

// How a text's lines lie, top to bottom. Every line advances lineHeight (the font's line height times the
// line spacing); ascent places the first baseline below the top.
struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    float ascent = 0;
    float widest = 0;

    float Height() const { return float(lines.size()) * lineHeight; }
};

struct TextLayoutSettings {
    int fontSize = 14;
    FontStyle style = FontStyle::Normal;
    float lineSpacing = 1;
    // Lines longer than this are wrapped: after a space, before or after a Chinese, Japanese or Korean
    // character, else inside the word; at least one character stays on each line. 0 or less: no wrapping.
    float wrapWidth = 0;
};

// Lays out text: a line per explicit break ("\n", "\r\n" or "\r"; an empty text has no line at all), each
// wrapped as the settings say. Without a font every line is empty of width and height.
TextLayout LayOutText(std::string_view text, const Font* font, const TextLayoutSettings& settings);

} // namespace lumbera
