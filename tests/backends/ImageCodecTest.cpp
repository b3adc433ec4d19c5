/*
 * Checks that a codec turns PNG and JPEG data into RGBA pixels and back, and that bad input comes
 * back as an error in the result. Test images are made in memory: a gradient whose pixels depend
 * on their position, a flat colour for lossy JPEG, and a grey PNG written by libpng itself, so
 * decoding is also tested on data that the codec did not encode.
 */
#include "backends/PngJpegImageCodec.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

using namespace lumbera;

namespace {

// A gradient, so a decoder that mixes up rows, columns or channels shows it.
PixelImage Gradient(int width, int height) {
    // Red follows x, green follows y and alpha falls with both, so pixel (2, 1) is 32, 16, 128,
    // 252. Red and green wrap round from 16 on, so larger images would repeat colours.
    PixelImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t v : {uint8_t(x * 16), uint8_t(y * 16), uint8_t(128), uint8_t(255 - x - y)})
                image.rgba.push_back(v);
    return image;
}

// A grey PNG without alpha, written with libpng itself.
std::vector<uint8_t> GreyPng(int width, int height, uint8_t level) {
    // The simplified libpng API expects a zeroed structure with its version set before any call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height), level);
    // With no buffer, the first call just works out the size needed. The second writes the data
    // and sets the size to the bytes used, to which the vector is then cut.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

class ImageCodecTest : public ::testing::Test {
protected:
    PngJpegImageCodec codec;
};

TEST_F(ImageCodecTest, PngRoundTripKeepsEveryPixel) {
    PixelImage original = Gradient(7, 5);
    auto png = codec.EncodePng(original);
    ASSERT_TRUE(png.Ok()) << png.error;
    auto decoded = codec.Decode(png.bytes);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.image.width, 7);
    EXPECT_EQ(decoded.image.height, 5);
    // Alpha runs from 255 down to 245 in this image, so equality also shows that transparency is
    // kept and does not alter the colours.
    EXPECT_EQ(decoded.image.rgba, original.rgba);
}

TEST_F(ImageCodecTest, OtherPngColourTypesBecomeRgba) {
    auto decoded = codec.Decode(GreyPng(3, 2, 200));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    ASSERT_EQ(decoded.image.rgba.size(), 3u * 2u * 4u);
    // The one grey level must fill red, green and blue, and the alpha that the file lacks must
    // become opaque.
    for (size_t i = 0; i < decoded.image.rgba.size(); i += 4) {
        EXPECT_EQ(decoded.image.rgba[i], 200);
        EXPECT_EQ(decoded.image.rgba[i + 1], 200);
        EXPECT_EQ(decoded.image.rgba[i + 2], 200);
        EXPECT_EQ(decoded.image.rgba[i + 3], 255);
    }
}

TEST_F(ImageCodecTest, JpegDecodesCloseToTheOriginalWithOpaqueAlpha) {
    PixelImage original;
    original.width = 16;
    original.height = 16;
    // One flat colour loses little in JPEG compression, so a tolerance of 4 levels is enough;
    // sharp edges would need far more.
    for (int i = 0; i < 16 * 16; ++i)
        for (uint8_t v : {uint8_t(40), uint8_t(160), uint8_t(220), uint8_t(255)}) original.rgba.push_back(v);
    auto jpeg = codec.EncodeJpeg(original, 95);
    ASSERT_TRUE(jpeg.Ok()) << jpeg.error;
    ASSERT_GE(jpeg.bytes.size(), 3u);
    EXPECT_EQ(jpeg.bytes[0], 0xFF);
    EXPECT_EQ(jpeg.bytes[1], 0xD8);
    auto decoded = codec.Decode(jpeg.bytes);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    ASSERT_EQ(decoded.image.width, 16);
    ASSERT_EQ(decoded.image.height, 16);
    for (size_t i = 0; i < decoded.image.rgba.size(); ++i)
        EXPECT_NEAR(int(decoded.image.rgba[i]), int(original.rgba[i]), 4) << "byte " << i;
}

TEST_F(ImageCodecTest, BadInputGivesAnErrorNotACrash) {
    // Valid data to cut short below, so decoding fails after the format has been recognised. The
    // expected prefixes show which decoder reported it.
    auto png = codec.EncodePng(Gradient(8, 8)).bytes;
    auto jpeg = codec.EncodeJpeg(Gradient(8, 8)).bytes;
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* error; // how the message starts
    };
    const Case cases[] = {
        {"empty", {}, "not a PNG or JPEG file"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG file"},
        {"PNG signature only", {png.begin(), png.begin() + 8}, "bad PNG data"},
        {"truncated PNG", {png.begin(), png.begin() + long(png.size() / 2)}, "bad PNG data"},
        {"JPEG header only", {jpeg.begin(), jpeg.begin() + 4}, "bad JPEG data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = codec.Decode(c.bytes);
        EXPECT_FALSE(result.Ok());
        EXPECT_TRUE(result.error.starts_with(c.error)) << result.error;
        // A failed decode must not hand out the rows it had read so far.
        EXPECT_TRUE(result.image.rgba.empty());
    }
}

TEST_F(ImageCodecTest, EncodingAnInvalidImageFails) {
    PixelImage wrong;
    wrong.width = 2;
    wrong.height = 2;
    // A 2 by 2 image needs 2 * 2 * 4 = 16 bytes, so 3 contradict its size. Both encoders must
    // refuse it before reading pixels that are not there.
    wrong.rgba.resize(3);
    EXPECT_FALSE(codec.EncodePng(wrong).Ok());
    EXPECT_FALSE(codec.EncodeJpeg(wrong).Ok());
    EXPECT_FALSE(codec.EncodePng(PixelImage{}).Ok());
}

} // namespace
