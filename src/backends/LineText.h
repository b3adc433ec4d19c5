#pragma once

#include "base/Utf8.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace lumbera {

// The longest prefix of utf8 that ends on a character boundary and whose width fits maxWidth (0 when not
// even the first character fits), found by halving: widthOf(bytes) gives the width of the first bytes and
// grows with them.
size_t FitPrefix(std::string_view utf8, float maxWidth, const std::function<float(size_t bytes)>& widthOf);

} // namespace lumbera
