/*
 * Draws small scenes on a headless OpenGL ES device and compares the pixels read back, the number
 * of draw calls and the reasons given for refusals. The fixture opens the device and a first
 * frame, so a test body can draw at once; ending the frame comes before reading its pixels. Draws
 * count y from the bottom while images store the top row first, and the pixel helper converts
 * between the two. Tests that need another size, another clear colour or a fresh draw count begin
 * a frame again. The last test does without the fixture and opens its device in a child process.
 */
#include "backends/Gles3RenderDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace lumbera;

namespace {

using Rgba = std::array<int, 4>;

// The alpha of 1 matters to the comparisons: pixels no draw touched read back as 0, 0, 0, 255.
const RgbaColor kClear{0.0f, 0.0f, 0.0f, 1.0f};
const RgbaColor kWhite{1, 1, 1, 1};

// The four corners of an axis-aligned quad in pixels from the bottom-left, the whole texture on it the right
// way up (the image's top row at the quad's top).
std::array<RenderVertex, 4> Quad(float x, float y, float w, float h, RgbaColor color, float z = 0) {
    // Goes round from the bottom-left corner counter-clockwise. The last two numbers are the
    // texture coordinates: the bottom corners take 1 for the vertical one because 0 is the image's
    // top row.
    return {{{x, y, z, color, 0, 1},
             {x + w, y, z, color, 1, 1},
             {x + w, y + h, z, color, 1, 0},
             {x, y + h, z, color, 0, 0}}};
}

// The pixel at (x, y) counted from the bottom-left, as the draws place it.
Rgba At(const PixelImage& image, int x, int y) {
    // Flips y into a row of the image: in a frame 48 high, y = 0 reads row 47 and y = 47 reads row
    // 0. Neither x nor y is checked against the size.
    const uint8_t* p = image.rgba.data() + (size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Compares channel by channel with a tolerance, for results such as 0.5 * 255 = 127.5 that may
// round either way.
void ExpectNear(const Rgba& got, const Rgba& want, int tolerance, const char* where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[size_t(c)], want[size_t(c)], tolerance) << where << ", channel " << c;
}

class RenderDeviceTest : public testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    // The skip returns from here, so Begin is not reached with a null device and the test body
    // does not run. A failed Begin keeps the body from running too.
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(kWidth, kHeight, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        ASSERT_TRUE(device->Begin(kWidth, kHeight, kClear, why)) << why;
    }

    // The ASSERT returns from this helper only: a refused draw marks the test as failed, but the
    // test's next line still runs.
    void Draw(const DrawState& state, float x, float y, float w, float h, RgbaColor color, float z = 0) {
        const auto quad = Quad(x, y, w, h, color, z);
        std::string why;
        ASSERT_TRUE(device->DrawQuads(state, quad, why)) << why;
    }

    // Uses EXPECT because ASSERT needs a function returning void; after a failure the caller gets
    // an empty handle.
    TextureHandle Texture(PixelImage image) {
        std::string why;
        TextureHandle texture = device->CreateTexture(image, why);
        EXPECT_TRUE(texture) << why;
        return texture;
    }

    // Ends the frame before reading it. A test that wants to draw again after this must call Begin
    // first.
    PixelImage Finish() {
        device->End();
        return device->ReadPixels();
    }

    // Null when no headless device could be opened, in which case the test is skipped.
    std::unique_ptr<IRenderDevice> device;
};

// The channels must be 0..255, since they are narrowed to bytes. The result holds width * height *
// 4 of them, the count a texture upload is checked against.
PixelImage Solid(int width, int height, Rgba color) {
    PixelImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        for (int c : color) image.rgba.push_back(uint8_t(c));
    return image;
}

TEST_F(RenderDeviceTest, OpensOnMesaAndClearsToTheColour) {
    EXPECT_FALSE(device->RendererName().empty());
    std::string why;
    // Begins again over the frame SetUp left open, which must be accepted. The colour's parts
    // times 255 are exactly 51, 102 and 153, so the pixels can be compared without a tolerance.
    ASSERT_TRUE(device->Begin(kWidth, kHeight, {0.2f, 0.4f, 0.6f, 1.0f}, why)) << why;
    const PixelImage image = Finish();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    ASSERT_TRUE(image.Valid());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(At(image, x, y), (Rgba{51, 102, 153, 255})) << x << "," << y;
}

TEST_F(RenderDeviceTest, QuadCoversExactlyItsRectangle) {
    Draw({.blend = BlendMode::Opaque}, 10, 5, 20, 8, {1, 0, 0, 1});
    const PixelImage image = Finish();
    const Rgba red{255, 0, 0, 255}, clear{0, 0, 0, 255};
    struct Case {
        int x, y;
        Rgba want;
    };
    // The quad spans x 10..29 and y 5..12: its left and bottom edges belong to it, while x = 10 +
    // 20 = 30 and y = 5 + 8 = 13 are already outside. The cases take the four corner pixels and
    // neighbours just beyond them.
    for (const Case& c : std::vector<Case>{{10, 5, red},
                                           {29, 5, red},
                                           {10, 12, red},
                                           {29, 12, red},
                                           {9, 5, clear},
                                           {30, 5, clear},
                                           {10, 4, clear},
                                           {10, 13, clear},
                                           {29, 13, clear},
                                           {30, 12, clear}})
        EXPECT_EQ(At(image, c.x, c.y), c.want) << "pixel " << c.x << "," << c.y;
}

TEST_F(RenderDeviceTest, TexturePixelsAppearTheRightWayUpAndTinted) {
    // 2x2: top row red, green; bottom row blue, white.
    PixelImage image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    const TextureHandle texture = Texture(image);
    // Drawn at its own size of 2 x 2, so a pixel falls on the centre of one texel and no
    // neighbour's colour mixes in.
    Draw({.texture = texture, .blend = BlendMode::Opaque}, 4, 4, 2, 2, kWhite);
    Draw({.texture = texture, .blend = BlendMode::Opaque}, 20, 4, 2, 2, {0.5f, 1, 1, 1});
    const PixelImage frame = Finish();
    ExpectNear(At(frame, 4, 5), {255, 0, 0, 255}, 1, "top left");
    ExpectNear(At(frame, 5, 5), {0, 255, 0, 255}, 1, "top right");
    ExpectNear(At(frame, 4, 4), {0, 0, 255, 255}, 1, "bottom left");
    ExpectNear(At(frame, 5, 4), {255, 255, 255, 255}, 1, "bottom right");
    // The tint multiplies the texel: red becomes 0.5 * 255, about 128, and the other channels
    // stay. Pixel 21, 4 is the bottom-right texel, white.
    ExpectNear(At(frame, 21, 4), {128, 255, 255, 255}, 1, "tinted white");
    ExpectNear(At(frame, 20, 5), {128, 0, 0, 255}, 1, "tinted red");
}

TEST_F(RenderDeviceTest, ReadPixelsGivesTheTopRowFirst) {
    // Fills just the highest row, y = 47. The first four bytes must then be green and the last
    // four, the bottom-right pixel, still the clear colour. The bytes are read directly here
    // because At would hide the order of the rows.
    Draw({.blend = BlendMode::Opaque}, 0, kHeight - 1, kWidth, 1, {0, 1, 0, 1});
    const PixelImage image = Finish();
    EXPECT_EQ((Rgba{image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]}), (Rgba{0, 255, 0, 255}));
    const size_t last = image.rgba.size() - 4;
    EXPECT_EQ((Rgba{image.rgba[last], image.rgba[last + 1], image.rgba[last + 2], image.rgba[last + 3]}),
              (Rgba{0, 0, 0, 255}));
}

TEST_F(RenderDeviceTest, BlendModesComposeOverWhatIsDrawn) {
    Draw({.blend = BlendMode::Opaque}, 0, 0, kWidth, kHeight, {0, 0, 1, 1});
    Draw({.blend = BlendMode::Alpha}, 0, 0, 10, 10, {1, 0, 0, 0.5f});
    Draw({.blend = BlendMode::Additive}, 20, 0, 10, 10, {1, 0, 0, 0.5f});
    Draw({.blend = BlendMode::Opaque}, 40, 0, 10, 10, {1, 0, 0, 0.5f});
    const PixelImage image = Finish();
    // Red at half alpha over blue gives 0.5 * 255 = 128 red and 0.5 * 255 = 127 blue. The alpha
    // must stay 255: weighting the source's alpha by itself would give 0.5 * 0.5 + 0.5 = 0.75,
    // about 191, and leave a see-through patch in the frame.
    ExpectNear(At(image, 5, 5), {128, 0, 127, 255}, 2, "alpha");
    // Additive also scales the source by its alpha but keeps the whole of what lies below, so blue
    // remains 255.
    ExpectNear(At(image, 25, 5), {128, 0, 255, 255}, 2, "additive");
    ExpectNear(At(image, 45, 5), {255, 0, 0, 128}, 2, "opaque keeps the source alpha");
    ExpectNear(At(image, 15, 5), {0, 0, 255, 255}, 0, "untouched");
}

TEST_F(RenderDeviceTest, ClipRectKeepsDrawsInside) {
    // The clip counts from the bottom-left like the draws and covers x 8..17 and y 4..9, so 17, 9
    // is its last pixel and 18, 9 and 8, 10 are outside.
    Draw({.blend = BlendMode::Opaque, .clip = PixelRect{8, 4, 10, 6}}, 0, 0, kWidth, kHeight, {1, 1, 1, 1});
    // A width of 0 must mean "nothing", not "no clip": otherwise this red would cover the whole
    // frame.
    Draw({.blend = BlendMode::Opaque, .clip = PixelRect{40, 20, 0, 5}}, 0, 0, kWidth, kHeight, {1, 0, 0, 1});
    const PixelImage image = Finish();
    const Rgba white{255, 255, 255, 255}, clear{0, 0, 0, 255};
    EXPECT_EQ(At(image, 8, 4), white);
    EXPECT_EQ(At(image, 17, 9), white);
    EXPECT_EQ(At(image, 7, 4), clear);
    EXPECT_EQ(At(image, 18, 9), clear);
    EXPECT_EQ(At(image, 8, 10), clear);
    EXPECT_EQ(At(image, 40, 20), clear) << "an empty clip draws nothing";

    // The next frame clears all of itself, whatever clip the last draw left behind.
    std::string why;
    ASSERT_TRUE(device->Begin(kWidth, kHeight, {0, 0, 1, 1}, why)) << why;
    const PixelImage next = Finish();
    // OpenGL limits a clear to the scissor rectangle, and the last clip was empty: had it stayed
    // in force, these pixels would keep the earlier frame's colours instead of turning blue.
    EXPECT_EQ(At(next, 0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(next, 40, 20), (Rgba{0, 0, 255, 255}));
}

TEST_F(RenderDeviceTest, NearerDepthHidesFartherWhenTested) {
    // The nearer quad, with the smaller z, comes first, so drawing order alone would let the green
    // cover it. Green still shows at x 10..19, where no red was drawn. The second pair repeats
    // this without the depth test.
    Draw({.blend = BlendMode::Opaque, .depthTest = true}, 0, 0, 10, 10, {1, 0, 0, 1}, -0.5f);
    Draw({.blend = BlendMode::Opaque, .depthTest = true}, 0, 0, 20, 10, {0, 1, 0, 1}, 0.5f);
    Draw({.blend = BlendMode::Opaque}, 30, 0, 10, 10, {1, 0, 0, 1}, -0.5f);
    Draw({.blend = BlendMode::Opaque}, 30, 0, 10, 10, {0, 1, 0, 1}, 0.5f);
    const PixelImage image = Finish();
    EXPECT_EQ(At(image, 5, 5), (Rgba{255, 0, 0, 255})) << "the farther quad stays behind";
    EXPECT_EQ(At(image, 15, 5), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(image, 35, 5), (Rgba{0, 255, 0, 255})) << "without the test the last draw wins";
}

TEST_F(RenderDeviceTest, EqualConsecutiveStatesShareOneDrawCall) {
    const TextureHandle a = Texture(Solid(2, 2, {255, 0, 0, 255}));
    const TextureHandle b = Texture(Solid(2, 2, {0, 255, 0, 255}));
    const DrawState plainA{.texture = a};
    struct Case {
        const char* name;
        std::vector<DrawState> states;
        int calls;
    };
    // Draws share a call only when they follow one another with equal states. Texture a, then b,
    // then a needs 3 calls, since joining the two a draws would change the order in which things
    // are painted. One differing member of the state, be it texture, blend, clip or depth test, is
    // enough to start another call.
    const std::vector<Case> cases = {
        {"same texture", {plainA, plainA}, 1},
        {"no texture twice", {DrawState{}, DrawState{}}, 1},
        {"two textures", {plainA, DrawState{.texture = b}}, 2},
        {"texture, other, texture again", {plainA, DrawState{.texture = b}, plainA}, 3},
        {"same texture, other blend", {plainA, DrawState{.texture = a, .blend = BlendMode::Additive}}, 2},
        {"same texture, other clip", {plainA, DrawState{.texture = a, .clip = PixelRect{0, 0, 5, 5}}}, 2},
        {"same texture, depth tested", {plainA, DrawState{.texture = a, .depthTest = true}}, 2},
    };
    for (const Case& c : cases) {
        std::string why;
        // A new frame for each case starts the count of draw calls at zero, so the cases do not
        // add up.
        ASSERT_TRUE(device->Begin(kWidth, kHeight, kClear, why)) << why;
        float x = 0;
        // x grows before the call, so the quads start at 10, 20 and 30.
        for (const DrawState& state : c.states) Draw(state, x += 10, 0, 8, 8, kWhite);
        device->End();
        EXPECT_EQ(device->DrawCalls(), c.calls) << c.name;
    }
}

TEST_F(RenderDeviceTest, DrawsBeforeAnUpdateKeepTheOldPixels) {
    const TextureHandle texture = Texture(Solid(2, 2, {255, 0, 0, 255}));
    Draw({.texture = texture, .blend = BlendMode::Opaque}, 0, 0, 8, 8, kWhite);
    std::string why;
    // The new image also has another size, 4 x 4 instead of 2 x 2, under the same handle. The
    // first quad has to be drawn before the pixels change, which is why two draws of equal state
    // take 2 calls below.
    ASSERT_TRUE(device->UpdateTexture(texture, Solid(4, 4, {0, 255, 0, 255}), why)) << why;
    Draw({.texture = texture, .blend = BlendMode::Opaque}, 10, 0, 8, 8, kWhite);
    const PixelImage image = Finish();
    EXPECT_EQ(At(image, 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 14, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(device->DrawCalls(), 2);
}

// A region update changes only its texels (x, y from the image's top-left); draws before it keep the old ones.
TEST_F(RenderDeviceTest, ARegionUpdateChangesOnlyItsTexels) {
    const TextureHandle texture = Texture(Solid(4, 4, {255, 0, 0, 255}));
    const DrawState state{.texture = texture, .blend = BlendMode::Opaque};
    Draw(state, 0, 0, 8, 8, kWhite);
    std::string why;
    // Replaces columns 2..3 of rows 0..1, the top-right quarter. On an 8 x 8 quad a texel is 2
    // pixels wide, so on the second quad the change shows at x 24..27 and y 4..7.
    ASSERT_TRUE(device->UpdateTextureRegion(texture, 2, 0, Solid(2, 2, {0, 0, 255, 255}), why)) << why;
    Draw(state, 20, 0, 8, 8, kWhite);
    const PixelImage image = Finish();
    EXPECT_EQ(At(image, 6, 6), (Rgba{255, 0, 0, 255}));  // the earlier draw
    EXPECT_EQ(At(image, 26, 7), (Rgba{0, 0, 255, 255})); // top-right quarter
    EXPECT_EQ(At(image, 21, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 26, 1), (Rgba{255, 0, 0, 255}));
    // After a full update to another size, regions are checked against the new size.
    ASSERT_TRUE(device->UpdateTexture(texture, Solid(8, 2, {0, 0, 0, 255}), why)) << why;
    // The texture is now 8 x 2: columns 6..7 just fit, while a region 2 high starting at row 1
    // would need a third row.
    EXPECT_TRUE(device->UpdateTextureRegion(texture, 6, 0, Solid(2, 2, {1, 1, 1, 255}), why)) << why;
    EXPECT_FALSE(device->UpdateTextureRegion(texture, 0, 1, Solid(2, 2, {1, 1, 1, 255}), why));
}

TEST_F(RenderDeviceTest, DestroyingATextureDrawsWhatUsedItFirst) {
    const TextureHandle texture = Texture(Solid(2, 2, {255, 0, 0, 255}));
    Draw({.texture = texture, .blend = BlendMode::Opaque}, 0, 0, 8, 8, kWhite);
    // The quad drawn just before still needs the texture, so it has to be painted before the
    // texture goes; the red pixel below checks that.
    device->DestroyTexture(texture);
    device->DestroyTexture(texture); // a second time, and the none handle, do nothing
    device->DestroyTexture({});
    const auto quad = Quad(10, 0, 8, 8, kWhite);
    std::string why;
    // The old handle must be refused rather than drawn without a texture, so pixel 14, 4 keeps the
    // clear colour.
    EXPECT_FALSE(device->DrawQuads({.texture = texture}, quad, why));
    const PixelImage image = Finish();
    EXPECT_EQ(At(image, 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 14, 4), (Rgba{0, 0, 0, 255}));
}

TEST_F(RenderDeviceTest, BadInputIsRefusedWithAReason) {
    const auto quad = Quad(0, 0, 4, 4, kWhite);
    struct Case {
        const char* name;
        bool ok;
        std::string why;
    };
    std::vector<Case> cases;
    // Stores the outcome of one call under its name, so that the loop at the end puts the same
    // three demands to every case: refused, with a reason, on a single line.
    auto run = [&](const char* name, auto call) {
        std::string why;
        const bool ok = call(why);
        cases.push_back({name, ok, why});
    };
    run("three vertices", [&](std::string& why) { return device->DrawQuads({}, std::span(quad).first(3), why); });
    run("unknown texture", [&](std::string& why) { return device->DrawQuads({.texture = {77}}, quad, why); });
    run("update of an unknown texture", [&](std::string& why) {
        return device->UpdateTexture({77}, Solid(1, 1, {0, 0, 0, 0}), why);
    });
    run("region of an unknown texture", [&](std::string& why) {
        return device->UpdateTextureRegion({77}, 0, 0, Solid(1, 1, {0, 0, 0, 0}), why);
    });
    const TextureHandle small = Texture(Solid(2, 2, {0, 0, 0, 0}));
    // As x, y, width, height on a 2 x 2 texture: the first reaches column 1 + 2 = 3, the second
    // starts below the last row, the third starts left of the image.
    for (auto [x, y, w, h] : {std::array{1, 0, 2, 1}, std::array{0, 2, 1, 1}, std::array{-1, 0, 1, 1}}) {
        run("region outside the texture", [&](std::string& why) {
            return device->UpdateTextureRegion(small, x, y, Solid(w, h, {0, 0, 0, 0}), why);
        });
    }
    run("region of the wrong byte count", [&](std::string& why) {
        return device->UpdateTextureRegion(small, 0, 0, PixelImage{1, 1, std::vector<uint8_t>(3)}, why);
    });
    run("image of the wrong byte count", [&](std::string& why) {
        return bool(device->CreateTexture(PixelImage{4, 4, std::vector<uint8_t>(10)}, why));
    });
    run("empty image", [&](std::string& why) { return bool(device->CreateTexture(PixelImage{}, why)); });
    // The byte count is right for 1048576 x 1 pixels, so only the size can be the reason for the
    // refusal.
    run("huge texture", [&](std::string& why) {
        return bool(device->CreateTexture(PixelImage{1 << 20, 1, std::vector<uint8_t>(size_t(4) << 20)}, why));
    });
    run("frame of no size", [&](std::string& why) { return device->Begin(0, 10, kClear, why); });
    run("frame too large", [&](std::string& why) { return device->Begin(1 << 20, 10, kClear, why); });
    // Has to follow the refused Begin calls. Nothing in this test calls End, so it is they that
    // must leave no frame open; the quad and its state are valid in themselves.
    run("draw outside a frame", [&](std::string& why) { return device->DrawQuads({}, quad, why); });
    for (const Case& c : cases) {
        EXPECT_FALSE(c.ok) << c.name;
        EXPECT_FALSE(c.why.empty()) << c.name;
        EXPECT_EQ(c.why.find('\n'), std::string::npos) << c.name << ": " << c.why;
    }
}

TEST_F(RenderDeviceTest, FrameFollowsTheSizeBeginAsksFor) {
    std::string why;
    // Differs from the 64 x 48 the device was opened with. Pixel 29, 16 is then the last one at
    // the top right, and the image read back must have the new size too.
    ASSERT_TRUE(device->Begin(30, 17, {1, 1, 1, 1}, why)) << why;
    Draw({.blend = BlendMode::Opaque}, 29, 16, 1, 1, {1, 0, 0, 1});
    const PixelImage image = Finish();
    ASSERT_EQ(image.width, 30);
    ASSERT_EQ(image.height, 17);
    EXPECT_EQ(At(image, 29, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 0, 0), (Rgba{255, 255, 255, 255}));
}

// With no EGL driver to load, opening fails with one line instead of crashing. The child process starts
// afresh so EGL first looks for its drivers there, with none to find.
TEST(RenderDeviceNoGl, OpeningFailsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child tells its result by its exit code: 0 when there is no device and the reason is one
    // non-empty line, otherwise 1. It also prints the reason in brackets to stderr, where the
    // pattern checks how it begins.
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
            std::string why;
            auto device = OpenHeadlessRenderDevice(64, 64, why);
            std::fprintf(stderr, "[%s]\n", why.c_str());
            std::exit(device || why.empty() || why.find('\n') != std::string::npos ? 1 : 0);
        },
        testing::ExitedWithCode(0), R"(\[headless OpenGL ES: [^]]+\])");
}

} // namespace
