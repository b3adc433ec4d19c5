/*
 * Draws small UI scenes on a headless device and checks the pixels that come back. Each test
 * builds boxes under the fixture's canvas, calls Draw, which turns the scene into a draw list,
 * renders it and reads the frame back, and then looks at single pixels or counts lit ones. The
 * frame is a snapshot, so a change to the scene shows only after another Draw. Positions count
 * from the lower left, one canvas unit to a pixel. Where no headless device can be opened, the
 * tests are skipped.
 */
#include "engine/CanvasDrawFixture.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"

#include <array>
#include <memory>

using namespace lumbera;

namespace {

using test::Rgba;
using CanvasDrawerTest = test::CanvasDrawFixture;

TEST_F(CanvasDrawerTest, AnImageCoversExactlyItsRectangle) {
    Colored(ImageBox("Red", canvasObject, 100, 200, 50, 40), {1, 0, 0, 1});
    Draw();
    EXPECT_EQ(At(100, 200), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(149, 239), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(99, 200), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(150, 239), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(100, 240), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(100, 199), (Rgba{0, 0, 0, 255}));
    // The rectangle is half-open: pixels 100 to 149 and 200 to 239 are lit, which makes 50 * 40 =
    // 2000 and none outside.
    EXPECT_EQ(LitInsideOutside(100, 200, 150, 240), std::make_pair(50 * 40, 0));
}

TEST_F(CanvasDrawerTest, AMaskedChildIsClippedToTheMask) {
    SceneObject* mask = Box("Mask", canvasObject, 100, 100, 100, 100);
    mask->AddComponent<RectMask>();
    // Placed relative to the mask, the child starts at (150, 150) and would reach 350. The mask
    // ends at 200, which leaves 50 x 50 pixels.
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
    // Half of the blue over half of the red gives 255 * 0.5 = 127.5 in both channels; the
    // tolerance allows for rounding.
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
    // The half alpha over the black background brings the green down to about 128.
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
    // The cache entry goes away with the first frame drawn after the texture is destroyed.
    EXPECT_EQ(drawer->CachedTextures(), 0u);
}

// A button's colour transition tints its image, and the drawn frame shows the tint of each state.
TEST_F(CanvasDrawerTest, AButtonsColourTransitionShowsInTheFrame) {
    SceneObject* o = ImageBox("Button", canvasObject, 100, 100, 80, 40);
    auto* button = o->AddComponent<Button>();
    button->SetTargetGraphic(o->GetComponent<Image>());
    ColorBlock colors;
    colors.pressedColor = {1, 0, 0, 1};
    colors.disabledColor = {0, 0, 1, 1};
    // Without a fade, one engine step is enough to reach the full colour of a state.
    colors.fadeDuration = 0;
    button->SetColors(colors);
    Draw();
    EXPECT_EQ(At(140, 120), (Rgba{255, 255, 255, 255}));
    PointerEventData press;
    press.position = press.pressPosition = {140, 120};
    // The handlers are called directly, in the order a real press would bring them: enter, then
    // down.
    button->OnPointerEnter(press);
    button->OnPointerDown(press);
    engine.Step(0.02);
    Draw();
    EXPECT_EQ(At(140, 120), (Rgba{255, 0, 0, 255}));
    button->OnPointerUp(press);
    button->SetInteractable(false);
    engine.Step(0.02);
    Draw();
    EXPECT_EQ(At(140, 120), (Rgba{0, 0, 255, 255}));
}

} // namespace
