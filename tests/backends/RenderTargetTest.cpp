// Indexed triangles, partial clears and render targets on the headless device.
#include "backends/Gles3RenderDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace lumbera;

namespace {

using Rgba = std::array<int, 4>;
const RgbaColor kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

// Takes y from the bottom, as the draws do, and turns it into a row counted from the top: y = 0 is
// row height - 1.
Rgba At(const PixelImage& image, int x, int y) {
    const uint8_t* p = image.rgba.data() + (size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A rectangle as four vertices and two triangles, the texture the right way up on it.
struct Rectangle {
    std::vector<RenderVertex> vertices;
    // Both triangles share the diagonal from the bottom-left to the top-right corner. The indices
    // count from this rectangle's own first vertex.
    std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
    Rectangle(float x, float y, float w, float h, RgbaColor c, float z = 0)
        : vertices{{x, y, z, c, 0, 1}, {x + w, y, z, c, 1, 1}, {x + w, y + h, z, c, 1, 0}, {x, y + h, z, c, 0, 0}} {}
};

class RenderTargetTest : public testing::Test {
protected:
    // Without a device the skip returns before Begin, and the test body does not run. Otherwise
    // the body starts inside an open 64 x 48 frame.
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(64, 48, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        ASSERT_TRUE(device->Begin(64, 48, kBlack, why)) << why;
    }
    // A refused draw ends this helper, not the test that called it.
    void Draw(const DrawState& state, const Rectangle& r) {
        std::string why;
        ASSERT_TRUE(device->DrawTriangles(state, r.vertices, r.indices, why)) << why;
    }
    PixelImage Finish() {
        device->End();
        return device->ReadPixels();
    }
    std::unique_ptr<IRenderDevice> device;
};

TEST_F(RenderTargetTest, TrianglesShareADrawCallUntilTheStateOrTheKindChanges) {
    Draw({}, Rectangle(0, 0, 10, 10, kRed));
    Draw({}, Rectangle(20, 0, 10, 10, kGreen));
    std::string why;
    const std::array<RenderVertex, 4> quad{
        {{40, 0, 0, kBlue}, {50, 0, 0, kBlue}, {50, 10, 0, kBlue}, {40, 10, 0, kBlue}}};
    ASSERT_TRUE(device->DrawQuads({}, quad, why));
    Draw({}, Rectangle(0, 20, 10, 10, kWhite));
    const PixelImage frame = Finish();
    // The first two rectangles share a call, the quad takes the second, and the last rectangle a
    // third although its state equals the others'.
    EXPECT_EQ(device->DrawCalls(), 3);
    EXPECT_EQ(At(frame, 5, 5), (Rgba{255, 0, 0, 255}));
    // Green here shows that joined draws keep their own vertices: both rectangles use indices
    // 0..3, so the second's must be moved past the first's, or the red one would be drawn twice.
    EXPECT_EQ(At(frame, 25, 5), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(frame, 45, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(frame, 5, 25), (Rgba{255, 255, 255, 255}));
}

TEST_F(RenderTargetTest, BadTrianglesAreRefusedWithAReason) {
    const Rectangle r(0, 0, 10, 10, kRed);
    struct Case {
        std::vector<uint32_t> indices;
        DrawState state;
        const char* why;
    };
    // Four vertices allow indices 0..3, so 4 is the first one out of range. The reason must name
    // the offending number.
    const Case cases[] = {
        {{0, 1}, {}, "2 indices, not three per triangle"},
        {{0, 1, 4}, {}, "index 4 for 4 vertices"},
        {{0, 1, 2}, DrawState{TextureHandle{999}}, "texture 999"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(device->DrawTriangles(c.state, r.vertices, c.indices, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    const PixelImage frame = Finish();
    EXPECT_EQ(At(frame, 5, 5), (Rgba{0, 0, 0, 255})) << "nothing of them drawn";
    std::string why;
    // The same rectangle is valid inside a frame; after Finish there is none, so drawing, clearing
    // and changing the target are all refused, even the change back to the frame itself.
    EXPECT_FALSE(device->DrawTriangles({}, r.vertices, r.indices, why));
    EXPECT_NE(why.find("outside a frame"), std::string::npos);
    EXPECT_FALSE(device->Clear(kRed, true, std::nullopt, why));
    EXPECT_FALSE(device->SetRenderTarget({}, why));
}

TEST_F(RenderTargetTest, ClearsColourOrDepthWithinARectangle) {
    DrawState depth;
    depth.depthTest = true;
    Draw(depth, Rectangle(0, 0, 64, 48, kRed, -0.5f));
    std::string why;
    // Clears the depth at x 0..31 and leaves the colour. It must act after the red draw: if the
    // red came later, its nearer depth would hide the green on the left as well.
    ASSERT_TRUE(device->Clear(std::nullopt, true, PixelRect{0, 0, 32, 48}, why)) << why;
    // Farther than the red: it shows only where the depth was cleared.
    Draw(depth, Rectangle(0, 0, 64, 48, kGreen, 0.5f));
    // Colour alone, in the top 8 rows, y 40..47.
    ASSERT_TRUE(device->Clear(kBlue, false, PixelRect{0, 40, 64, 8}, why)) << why;
    const PixelImage frame = Finish();
    EXPECT_EQ(At(frame, 10, 10), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(frame, 50, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(frame, 50, 44), (Rgba{0, 0, 255, 255}));
}

TEST_F(RenderTargetTest, ATargetDrawsApartAndItsTextureShowsTheRightWayUp) {
    std::string why;
    const RenderTargetHandle target = device->CreateRenderTarget(16, 16, true, why);
    ASSERT_TRUE(target) << why;
    const TextureHandle texture = device->RenderTargetTexture(target);
    ASSERT_TRUE(texture);
    Draw({}, Rectangle(0, 0, 64, 48, kWhite));
    // Switches in the middle of the frame. The white drawn so far must survive, as must the
    // target's content after the switch back.
    ASSERT_TRUE(device->SetRenderTarget(target, why)) << why;
    ASSERT_TRUE(device->Clear(kGreen, true, std::nullopt, why));
    Draw({}, Rectangle(0, 8, 16, 8, kRed)); // the target's upper half
    DrawState clipped;
    clipped.clip = PixelRect{0, 0, 4, 4};
    Draw(clipped, Rectangle(0, 0, 16, 16, kBlue)); // its bottom-left corner only
    // An empty handle stands for the frame.
    ASSERT_TRUE(device->SetRenderTarget({}, why));
    DrawState shown;
    shown.texture = texture;
    // Shows the 16 x 16 target at twice its size from 10, 10 on. Frame pixel 26, 36 is target
    // pixel (16 / 2, 26 / 2) = 8, 13, in the red half; 30, 16 is 10, 3, beyond the clipped corner;
    // 12, 12 is 1, 1, inside it. The texture coordinates are those of an uploaded image, so a
    // target shown upside down would swap red and green.
    Draw(shown, Rectangle(10, 10, 32, 32, kWhite));
    const PixelImage frame = Finish();
    EXPECT_EQ(At(frame, 5, 5), (Rgba{255, 255, 255, 255})) << "the frame kept what it had";
    EXPECT_EQ(At(frame, 26, 36), (Rgba{255, 0, 0, 255})) << "upper half";
    EXPECT_EQ(At(frame, 30, 16), (Rgba{0, 255, 0, 255})) << "lower half";
    EXPECT_EQ(At(frame, 12, 12), (Rgba{0, 0, 255, 255})) << "the clip counts from the target's bottom-left";

    // The texture is the target's: it goes with it and cannot be changed or destroyed on its own.
    EXPECT_FALSE(device->UpdateTexture(texture, PixelImage{1, 1, {0, 0, 0, 0}}, why));
    // Must do nothing, which the next line checks by asking for the texture again.
    device->DestroyTexture(texture);
    EXPECT_EQ(device->RenderTargetTexture(target), texture);
    device->DestroyRenderTarget(target);
    EXPECT_FALSE(device->RenderTargetTexture(target));
    // Finish ended the frame, and outside one SetRenderTarget is refused for that reason. A new
    // frame makes the destroyed handle the only cause left.
    ASSERT_TRUE(device->Begin(64, 48, kBlack, why));
    EXPECT_FALSE(device->SetRenderTarget(target, why));
    EXPECT_NE(why.find("does not hold"), std::string::npos);
}

TEST_F(RenderTargetTest, DestroyingTheTargetDrawnIntoGoesBackToTheFrame) {
    std::string why;
    const RenderTargetHandle target = device->CreateRenderTarget(8, 8, false, why);
    ASSERT_TRUE(device->SetRenderTarget(target, why)) << why;
    // The target is still the one being drawn into, and there is no switch back before the next
    // draw, which must land in the frame.
    device->DestroyRenderTarget(target);
    Draw({}, Rectangle(0, 0, 10, 10, kRed));
    EXPECT_EQ(At(Finish(), 5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_FALSE(device->CreateRenderTarget(0, 8, false, why));
    EXPECT_NE(why.find("outside 1.."), std::string::npos) << why;
}

} // namespace
