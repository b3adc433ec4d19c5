#include "engine/draw/CanvasDrawer.h"

#include "backends/Gles3RenderDevice.h"
#include "engine/UiFixture.h"
#include "engine/assets/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "support/FontFiles.h"

#include <array>
#include <memory>

using namespace lumbera;

namespace {

using Rgba = std::array<int, 4>;
const RgbaColor kBlack{0, 0, 0, 1};

// The UI scene drawn through the drawer on the headless device, read back per pixel from the bottom-left.
class CanvasDrawerTest : public test::UiFixture {
protected:
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(720, 1280, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        drawer = std::make_unique<CanvasDrawer>(*device);
    }
    void Draw() {
        std::string why;
        ASSERT_TRUE(drawer->DrawFrame(UiSystem::Of(engine).BuildDrawList(), 720, 1280, kBlack, why)) << why;
        frame = device->ReadPixels();
    }
    Rgba At(int x, int y) const {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    Image* Colored(SceneObject* o, glm::vec4 color) {
        auto* image = o->GetComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Pixels differing from the clear colour inside and outside the rectangle [x0, x1) x [y0, y1).
    std::pair<int, int> LitInsideOutside(int x0, int y0, int x1, int y1) const {
        int inside = 0, outside = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const Rgba p = At(x, y);
                if (p[0] + p[1] + p[2] == 0) continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
            }
        return {inside, outside};
    }

    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<CanvasDrawer> drawer;
    PixelImage frame;
};

TEST_F(CanvasDrawerTest, AnImageCoversExactlyItsRectangle) {
    Colored(ImageBox("Red", canvasObject, 100, 200, 50, 40), {1, 0, 0, 1});
    Draw();
    EXPECT_EQ(At(100, 200), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(149, 239), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(99, 200), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(150, 239), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(100, 240), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(100, 199), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(LitInsideOutside(100, 200, 150, 240), std::make_pair(50 * 40, 0));
}

TEST_F(CanvasDrawerTest, AMaskedChildIsClippedToTheMask) {
    SceneObject* mask = Box("Mask", canvasObject, 100, 100, 100, 100);
    mask->AddComponent<RectMask>();
    Colored(ImageBox("Child", mask, 50, 50, 200, 200), {0, 1, 0, 1});
    Draw();
    EXPECT_EQ(At(199, 199), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(150, 150), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(LitInsideOutside(150, 150, 200, 200), std::make_pair(50 * 50, 0));
}

TEST_F(CanvasDrawerTest, ALaterSiblingDrawsOverAnEarlierOne) {
    Colored(ImageBox("First", canvasObject, 0, 0, 100, 100), {1, 0, 0, 1});
    Colored(ImageBox("Second", canvasObject, 50, 50, 100, 100), {0, 0, 1, 1});
    Draw();
    EXPECT_EQ(At(25, 25), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(75, 75), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(125, 125), (Rgba{0, 0, 255, 255}));
}

TEST_F(CanvasDrawerTest, ACanvasGroupsAlphaBlendsItsGraphics) {
    Colored(ImageBox("Under", canvasObject, 0, 0, 100, 100), {1, 0, 0, 1});
    SceneObject* group = Box("Group", canvasObject, 0, 0, 100, 100);
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Colored(ImageBox("Over", group, 0, 0, 100, 100), {0, 0, 1, 1});
    Draw();
    const Rgba p = At(50, 50);
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 128, 2);
}

TEST_F(CanvasDrawerTest, ARawImageShowsItsTexturesUvRectangleTinted) {
    // Left half red, right half green; the UV rectangle picks the right half.
    PixelImage image{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};
    auto* texture = engine.CreateAsset<Texture>("Halves", image);
    SceneObject* o = Box("Raw", canvasObject, 10, 10, 40, 40);
    auto* raw = o->AddComponent<RawImage>();
    raw->SetTexture(texture);
    raw->SetUvRect({0.5f, 0, 0.5f, 1});
    raw->SetColor({1, 1, 1, 0.5f});
    Draw();
    const Rgba p = At(30, 30);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_EQ(drawer->CachedTextures(), 1u);

    // New pixels show in the next frame.
    texture->SetImage(PixelImage{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}});
    Draw();
    EXPECT_NEAR(At(30, 30)[2], 128, 2);
    EXPECT_EQ(At(30, 30)[1], 0);

    engine.DestroyImmediate(texture);
    Draw();
    EXPECT_EQ(drawer->CachedTextures(), 0u);
}

TEST_F(CanvasDrawerTest, ATextLabelDrawsInsideItsRectangleAndItsLinesAreEvictedWhenGone) {
    engine.GetServices().fonts.Wire(test::TestFontEngine());
    SceneObject* o = Box("Label", canvasObject, 200, 600, 300, 80);
    auto* text = o->AddComponent<Text>();
    text->SetText("Hello 你好");
    text->SetFontSize(32);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor({1, 1, 0, 1});
    Draw();
    auto [inside, outside] = LitInsideOutside(200, 600, 500, 680);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Centred: lit pixels on both sides of the middle.
    EXPECT_GT(LitInsideOutside(200, 600, 350, 680).first, 20);
    EXPECT_GT(LitInsideOutside(350, 600, 500, 680).first, 20);
    EXPECT_EQ(drawer->CachedLines(), 1u);

    o->SetActive(false);
    for (int i = 0; i < CanvasDrawer::kLineFramesKept; ++i) Draw();
    EXPECT_EQ(drawer->CachedLines(), 0u);
}

} // namespace
