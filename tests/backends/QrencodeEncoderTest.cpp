/*
 * Checks the QR encoder by the pixels it returns and, for input it cannot draw, by the words of
 * its error. A successful image is scanned by whole columns to find the code's left and right
 * edges; a failing case must name its reason and leave the image invalid.
 */
#include "backends/QrencodeEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lumbera {
namespace {

// Looks at the red byte alone, from the top row down, and stops at the first that is not 255. x is
// not checked here, so it must lie in 0..width-1.
bool WhiteColumn(const PixelImage& image, int x) {
    for (int y = 0; y < image.height; ++y)
        if (image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4] != 255) return false;
    return true;
}

TEST(QrencodeEncoder, CodeIsCentredInWholeModulesWithItsMargin) {
    struct Case {
        int width, height, margin;
    };
    for (const Case c : {Case{256, 256, 1}, Case{300, 256, 1}, Case{256, 300, 4}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " margin " +
                     std::to_string(c.margin));
        const QrEncodeResult result = QrencodeEncoder().Encode("hello", c.width, c.height, c.margin);
        ASSERT_TRUE(result.Ok()) << result.error;
        const PixelImage& image = result.image;
        ASSERT_TRUE(image.Valid());
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // "hello" fits the smallest code, 21 modules: the scale is what the smaller side holds with the margin.
        const int scale = std::min(c.width, c.height) / (21 + 2 * c.margin);
        // For 256 x 256 with margin 1 the scale is 256 / 23 = 11, the code 231 pixels wide and
        // left 25 / 2 = 12.
        const int left = (c.width - 21 * scale) / 2;
        EXPECT_TRUE(WhiteColumn(image, left - 1));
        EXPECT_FALSE(WhiteColumn(image, left)) << "the finder pattern starts the code";
        EXPECT_FALSE(WhiteColumn(image, left + 21 * scale - 1));
        EXPECT_TRUE(WhiteColumn(image, left + 21 * scale));
    }
}

TEST(QrencodeEncoder, FailuresSayWhy) {
    struct Case {
        std::string text;
        int width, height, margin;
        const char* why;
    };
    // 3000 bytes exceed the 2953 the largest QR code holds; 20 x 20 leaves 20 / 23 = 0 pixels per
    // module.
    const Case cases[] = {
        {std::string(3000, 'x'), 256, 256, 1, "too long for a QR code"},
        {"hello", 0, 256, 1, "cannot be drawn"},
        {"hello", 256, 256, -1, "cannot be drawn"},
        {"hello", 20, 20, 1, "do not fit 20 x 20"},
    };
    for (const Case& c : cases) {
        const QrEncodeResult result = QrencodeEncoder().Encode(c.text, c.width, c.height, c.margin);
        EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
        EXPECT_FALSE(result.image.Valid());
    }
}

} // namespace
} // namespace lumbera
