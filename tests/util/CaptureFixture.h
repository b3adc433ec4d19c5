#pragma once

#include "app/Screenshots.h"
#include "backends/PngJpegImageCodec.h"
#include "engine/assets/Texture.h"
#include "support/CoreFixture.h"

#include <array>
#include <memory>

namespace lumbera::test {

using Rgba = std::array<int, 4>;

// RGBA of a pixel counted from the image's lower-left corner.
Rgba PixelFromBottom(const PixelImage& image, int x, int y);
inline Rgba PixelFromBottom(const Texture& texture, int x, int y) { return PixelFromBottom(texture.GetImage(), x, y); }

// The shell's engine (scripts running, the image codec wired) with a canvas on a 720 x 1280 screen drawn headless
// through the app's screenshots, which are the engine's drawn screen. Skips where OpenGL ES cannot open.
//
// The canvas, in screen pixels from the lower-left: a red 40 x 20 box at (100, 200) with a blue one of the same
// size above it and a green 20 x 40 box to their right, so the rectangle (100, 200, 60, 40) is
//     blue  green
//     red   green
// and a yellow 20 x 20 box in each of the screen's lower-left and upper-right corners.
class CaptureFixture : public CoreFixture {
protected:
    static constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
        kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255};

    void SetUp() override;
    void TearDown() override;

    // The colour the rectangle (100, 200, 60, 40) shows at (x, y) of its lower-left corner.
    static Rgba Quadrants(int x, int y) {
        if (x >= 40) return kGreen;
        return y < 20 ? kRed : kBlue;
    }

    PngJpegImageCodec codec;
    std::unique_ptr<Screenshots> screenshots;
};

} // namespace lumbera::test
