#pragma once

#include "platform_if/ImageCodec.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumbera {

// A pixel rectangle: lower-left corner from the lower-left of an image, and its size.
struct PixelRect {
    int64_t x = 0;
    int64_t y = 0;
    int width = 0;
    int height = 0;
};

// The rectangle a capture of (x, y, w, h) covers, each value truncated toward zero; nullopt with why set when a
// value is not finite or a side is below 1 or above maxSide.
std::optional<PixelRect> CaptureRectOf(float x, float y, float w, float h, int maxSide, std::string& why);

// The part of `screen` (rows from the top) under `rect`, rows from the top, opaque; pixels off the screen are
// black. offScreen tells whether any were.
PixelImage CopyOpaque(const PixelImage& screen, const PixelRect& rect, bool& offScreen);

// The image turned a quarter clockwise as it is seen: W x H becomes H x W, its lower-right corner the new
// lower-left one.
PixelImage RotateQuarterClockwise(const PixelImage& image);

} // namespace lumbera
