#pragma once

#include <array>

namespace lumbera::test {

// A pixel read back from a drawn frame, 0-255 per channel.
using Rgba = std::array<int, 4>;

// The plain colours the drawing tests paint with and look for.
namespace pixel {
inline constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
inline constexpr Rgba kYellow{255, 255, 0, 255}, kGray{128, 128, 128, 255}, kMagenta{255, 0, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};
} // namespace pixel

} // namespace lumbera::test
