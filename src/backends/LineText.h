#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace lumbera {

// The code point that starts at `at`, moving `at` past it. A malformed or cut-off sequence reads as one
// U+FFFD per byte, so every byte of any input belongs to exactly one character.
char32_t DecodeUtf8(std::string_view utf8, size_t& at);

// The longest prefix of utf8 that ends on a character boundary and whose width fits maxWidth (0 when not
// even the first character fits), found by halving: widthOf(bytes) gives the width of the first bytes and
// grows with them.
size_t FitPrefix(std::string_view utf8, float maxWidth, const std::function<float(size_t bytes)>& widthOf);

} // namespace lumbera
