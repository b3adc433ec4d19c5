#pragma once

#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "integration/RunOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>

// Reading the fishing demo's screenshots, for the tests that run it.
namespace lumbera::test::fishing_pixels {

// A PNG file decoded; an empty image when it is missing or does not decode.
inline PixelImage ReadPng(const std::filesystem::path& file) {
    const auto bytes = ReadWholeFile(file);
    if (!bytes) return {};
    return PngJpegImageCodec().Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())).image;
}

// The first frame of a --screenshot-every series (every `every` frames into dir) at or after a frame number,
// within 200 frames; an empty image when none was drawn.
inline PixelImage SeriesFrameFrom(const std::filesystem::path& dir, int every, int frame) {
    for (int f = (frame + every - 1) / every * every; f < frame + 200; f += every) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", f);
        if (PixelImage image = ReadPng(dir / name); image.width > 0) return image;
    }
    return {};
}

// Whether a pixel is near an 8-bit colour, each channel within 24.
inline ::testing::AssertionResult Near(const PixelImage& image, int x, int yFromTop, std::array<int, 3> want) {
    const auto got = RgbAt(image, x, yFromTop);
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 24)
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << yFromTop << ") is " << got[0] << "," << got[1] << "," << got[2]
                   << ", not near " << want[0] << "," << want[1] << "," << want[2];
    return ::testing::AssertionSuccess();
}

// The pixels of a rectangle (rows from the top) that pass.
inline int CountIn(const PixelImage& image, int x0, int y0, int x1, int y1,
                   const std::function<bool(const std::array<int, 3>&)>& pass) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pass(RgbAt(image, x, y));
    return n;
}

// Colours of the room's scene.
inline bool Water(const std::array<int, 3>& p) { return p[2] > p[0] + 40 && p[2] > 60; }
inline bool FishOrange(const std::array<int, 3>& p) { return p[0] > 180 && p[1] > 90 && p[1] < 170 && p[2] < 80; }
// The gun's grey dome and barrel.
inline bool GunGrey(const std::array<int, 3>& p) {
    return p[2] > 100 && std::abs(p[0] - p[2]) < 40 && std::abs(p[1] - p[2]) < 40;
}
// The coin counter's yellow digits.
inline bool CoinYellow(const std::array<int, 3>& p) { return p[0] > 200 && p[1] > 170 && p[2] < 120; }

} // namespace lumbera::test::fishing_pixels
