#include "engine/draw/CoveredItems.h"
#include "engine/CanvasDrawFixture.h"
#include "engine/assets/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumbera;

namespace {

// Which items of a UI scene's draw list a later opaque item hides: opaque here is an image of full alpha.
class CoveredItemsTest : public test::UiFixture {
protected:
    std::vector<bool> Hidden() {
        std::vector<bool> hidden;
        CoveredItems().Find(
            UiSystem::Of(engine).BuildDrawList().Items(),
            [](const DrawItem& item) { return Cast<Image>(item.graphic) && item.color.a >= 1.0f; }, hidden);
        return hidden;
    }
    SceneObject* Under() { return ImageBox("Under", canvasObject, 100, 100, 50, 50); }
};

TEST_F(CoveredItemsTest, OnlyWhatLiesWhollyUnderAnOpaqueItemIsHidden) {
    struct Case {
        const char* what;
        Rect over;
        float alpha;
        float rotation; // degrees, of the cover
        bool hidden;
    };
    const Case cases[] = {
        {"the same rectangle", {100, 100, 50, 50}, 1, 0, true},
        {"a larger one", {50, 50, 200, 200}, 1, 0, true},
        {"fractional edges that still fill every pixel", {99.6f, 99.6f, 50.8f, 50.8f}, 1, 0, true},
        {"one pixel short", {101, 100, 49, 50}, 1, 0, false},
        {"edges leaving a pixel's centre out", {100.6f, 100, 49.4f, 50}, 1, 0, false},
        {"see-through", {100, 100, 50, 50}, 0.5f, 0, false},
        {"rotated", {50, 50, 200, 200}, 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* under = Under();
        SceneObject* over = ImageBox("Over", canvasObject, c.over.x, c.over.y, c.over.width, c.over.height);
        over->GetComponent<Image>()->SetColor({1, 1, 1, c.alpha});
        over->GetTransform().SetLocalEulerAngles({0, 0, c.rotation});
        EXPECT_EQ(Hidden(), (std::vector<bool>{c.hidden, false}));
        engine.DestroyImmediate(under);
        engine.DestroyImmediate(over);
    }
}

// A text never covers; a cover clipped by a mask covers only inside the mask; the topmost item is never hidden.
TEST_F(CoveredItemsTest, TextsAndMaskedCoversHideOnlyWhatTheyFill) {
    Under();
    Box("Label", canvasObject, 0, 0, 400, 400)->AddComponent<Text>()->SetText("over");
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, false}));

    SceneObject* mask = Box("Mask", canvasObject, 0, 0, 120, 400);
    mask->AddComponent<RectMask>();
    ImageBox("Masked", mask, 0, 0, 400, 400);
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, false}));
    ImageBox("Small", canvasObject, 90, 90, 10, 10);
    SceneObject* wide = Box("WideMask", canvasObject, 0, 0, 400, 400);
    wide->AddComponent<RectMask>();
    ImageBox("Covers", wide, 0, 0, 400, 400);
    EXPECT_EQ(Hidden(), (std::vector<bool>{true, true, true, true, false}));
}

using CoveredItemsDrawTest = test::CanvasDrawFixture;

// A stack of opaque images: the frame shows the top one, and what lies under it is never even uploaded.
TEST_F(CoveredItemsDrawTest, ACoveredItemDrawsNothingAndTheFrameIsTheSame) {
    auto* texture = engine.CreateAsset<Texture>("Red", PixelImage{1, 1, {255, 0, 0, 255}});
    SceneObject* raw = Box("Raw", canvasObject, 100, 100, 50, 50);
    raw->AddComponent<RawImage>()->SetTexture(texture);
    Image* top = Colored(ImageBox("Top", canvasObject, 100, 100, 50, 50), {0, 0, 1, 1});
    Draw();
    EXPECT_EQ(drawer->CachedTextures(), 0u);
    EXPECT_EQ(LitInsideOutside(100, 100, 150, 150), std::make_pair(50 * 50, 0));
    EXPECT_EQ(At(125, 125), (test::Rgba{0, 0, 255, 255}));
    // See-through, the top one lets the one under it show and draw.
    top->SetColor({0, 0, 1, 0.5f});
    Draw();
    EXPECT_EQ(drawer->CachedTextures(), 1u);
    EXPECT_NEAR(At(125, 125)[0], 128, 2);
}

} // namespace
