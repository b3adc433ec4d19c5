#include "util/CaptureImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumbera {

std::optional<PixelRect> CaptureRectOf(float x, float y, float w, float h, int maxSide, std::string& why) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) {
        why = "the rectangle is not finite";
        return std::nullopt;
    }
    const double width = std::trunc(double(w));
    const double height = std::trunc(double(h));
    if (width < 1 || height < 1) {
        why = "its size truncates to less than 1 x 1 pixel";
        return std::nullopt;
    }
    if (width > maxSide || height > maxSide) {
        why = "a side is above " + std::to_string(maxSide) + " pixels";
        return std::nullopt;
    }
    // Far-off corners only need to stay far off: clamping keeps the sums below in range.
    constexpr double kFar = 1e12;
    PixelRect rect;
    rect.x = int64_t(std::clamp(std::trunc(double(x)), -kFar, kFar));
    rect.y = int64_t(std::clamp(std::trunc(double(y)), -kFar, kFar));
    rect.width = int(width);
    rect.height = int(height);
    return rect;
}

PixelImage CopyOpaque(const PixelImage& screen, const PixelRect& rect, bool& offScreen) {
    PixelImage out;
    out.width = rect.width;
    out.height = rect.height;
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    // Columns of the rectangle that lie on the screen: [left, right).
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t right = std::min<int64_t>(rect.x + rect.width, screen.Valid() ? screen.width : 0);
    offScreen = false;
    for (int row = 0; row < out.height; ++row) {
        // Row `row` from the top of the capture lies this many rows above the screen's bottom.
        const int64_t fromBottom = rect.y + (out.height - 1 - row);
        const bool rowOn = fromBottom >= 0 && fromBottom < screen.height && screen.Valid();
        if (!rowOn || left >= right) {
            offScreen = true;
            continue;
        }
        if (left > rect.x || right < rect.x + rect.width) offScreen = true;
        const size_t screenRow = size_t(screen.height - 1 - fromBottom);
        const uint8_t* src = screen.rgba.data() + (screenRow * size_t(screen.width) + size_t(left)) * 4;
        uint8_t* dst = out.rgba.data() + (size_t(row) * size_t(out.width) + size_t(left - rect.x)) * 4;
        for (int64_t col = left; col < right; ++col, src += 4, dst += 4) {
            std::memcpy(dst, src, 3);
            dst[3] = 255;
        }
    }
    return out;
}

PixelImage RotateQuarterClockwise(const PixelImage& image) {
    PixelImage out;
    out.width = image.height;
    out.height = image.width;
    out.rgba.resize(image.rgba.size());
    // Source column x, row t from the top lands in column H - 1 - t, row x from the top.
    for (int t = 0; t < image.height; ++t)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* src = image.rgba.data() + (size_t(t) * size_t(image.width) + size_t(x)) * 4;
            uint8_t* dst = out.rgba.data() + (size_t(x) * size_t(out.width) + size_t(image.height - 1 - t)) * 4;
            std::memcpy(dst, src, 4);
        }
    return out;
}

} // namespace lumbera
