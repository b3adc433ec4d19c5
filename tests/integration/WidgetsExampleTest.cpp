#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

using namespace lumbera::test;

namespace {

constexpr const char* kUndrawn = "lumbera: no OpenGL ES for drawing: ";

std::array<int, 3> Rgb(const lumbera::PixelImage& image, int x, int yFromBottom) {
    const uint8_t* p =
        image.rgba.data() + (size_t(image.height - 1 - yFromBottom) * size_t(image.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// The widgets example drawn headless: the banner's strip with its message entering from the right, and the
// five hanging lines below it.
TEST(WidgetsExample, DrawsTheBannerMessageInItsStripAndTheHangingLines) {
    TempDir data;
    const auto shot = data.Path() / "widgets.png";
    auto r = RunProcess(LumberaExe().string(),
                        {"run", (SourceDir() / "examples/widgets").string(), "--data-dir", data.Path().string(),
                         "--fixed-dt", "0.033333", "--frames", "60", "--seed", "1", "--screenshot", shot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    if (r.err.find(kUndrawn) != std::string::npos) GTEST_SKIP() << r.err;
    auto bytes = lumbera::ReadWholeFile(shot);
    ASSERT_TRUE(bytes) << r.err;
    const lumbera::PixelImage image =
        lumbera::PngJpegImageCodec()
            .Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()))
            .image;
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);

    // The strip: 64 pixels high, its top 140 below the screen's top; its text is yellow.
    const int stripMiddle = 1280 - 140 - 32;
    const auto strip = Rgb(image, 10, stripMiddle);
    EXPECT_GT(strip[2], strip[0]) << "the strip's dark blue";
    int yellowInMask = 0, yellowOutside = 0;
    for (int y = stripMiddle - 20; y <= stripMiddle + 20; ++y)
        for (int x = 0; x < 720; ++x) {
            const auto p = Rgb(image, x, y);
            if (p[0] > 150 && p[1] > 120 && p[2] < 120) ++(x >= 30 && x < 690 ? yellowInMask : yellowOutside);
        }
    EXPECT_GT(yellowInMask, 50);
    EXPECT_EQ(yellowOutside, 0) << "the mask clips the text";

    // Half way down the screen, five coloured lines cross the row apart from each other.
    int runs = 0;
    bool inLine = false;
    for (int x = 0; x < 720; ++x) {
        const auto p = Rgb(image, x, 640);
        const bool coloured = p[0] > 100 || p[1] > 100 || p[2] > 150;
        if (coloured && !inLine) ++runs;
        inLine = coloured;
    }
    EXPECT_EQ(runs, 5);
}

} // namespace
