#include "engine/CanvasDrawFixture.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

#include <vector>

using namespace lumbera;

namespace {

using test::Rgba;

using test::pixel::kBlack;
using test::pixel::kBlue;
using test::pixel::kGray;
using test::pixel::kGreen;
using test::pixel::kMagenta;
using test::pixel::kRed;
using test::pixel::kYellow;

// Sliced, tiled and filled images drawn on the headless device.
class CanvasImageTest : public test::CanvasDrawFixture {
protected:
    // An image of size w x h (rows from the top) of the colour each pixel's function gives.
    Texture* MakeTexture(int w, int h, Rgba (*color)(int x, int yUp, int w, int h)) {
        PixelImage image{w, h, {}};
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                for (int c : color(x, h - 1 - row, w, h)) image.rgba.push_back(uint8_t(c));
        return engine.CreateAsset<Texture>("T", image);
    }
    Image* SpriteImage(float x, float y, float w, float h, Sprite* sprite, Image::ImageType type) {
        auto* image = ImageBox("Image", canvasObject, x, y, w, h)->GetComponent<Image>();
        image->SetSprite(sprite);
        image->SetImageType(type);
        return image;
    }
};

// A 9 x 9 sprite of 3 x 3 blocks: a colour per corner, gray edges, a magenta centre; border 3 on every side.
Rgba NinePatch(int x, int y, int, int) {
    const int cx = x / 3, cy = y / 3;
    if (cx == 1 && cy == 1) return kMagenta;
    if (cx == 1 || cy == 1) return kGray;
    if (cx == 0) return cy == 0 ? kRed : kGreen;
    return cy == 0 ? kYellow : kBlue;
}

// Stretched, the corners keep their size (times the canvas scale) and colour; the middle shows the centre.
TEST_F(CanvasImageTest, ASlicedImageKeepsItsCornersPixelSize) {
    auto* sprite = engine.CreateAsset<Sprite>("Nine", Ref<Texture>(MakeTexture(9, 9, NinePatch)), Rect{0, 0, 9, 9},
                                              glm::vec2{0.5f, 0.5f}, glm::vec4{3, 3, 3, 3});
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        scaler->SetConstantScaleFactor(float(scale));
        SceneObject* o = ImageBox("Sliced", canvasObject, 50, 50, 200, 100);
        o->GetComponent<Image>()->SetSprite(sprite);
        o->GetComponent<Image>()->SetImageType(Image::ImageType::Sliced);
        Draw();
        const int x0 = 50 * scale, y0 = 50 * scale, x1 = 250 * scale - 1, y1 = 150 * scale - 1;
        // Inside a corner its colour; past it, the edges (filtering blends them where they meet).
        const int in = 3 * scale - 2, past = 3 * scale + 1;
        EXPECT_EQ(At(x0 + in, y0 + in), kRed);
        EXPECT_EQ(At(x0 + in, y1 - in), kGreen);
        EXPECT_EQ(At(x1 - in, y1 - in), kBlue);
        EXPECT_EQ(At(x1 - in, y0 + in), kYellow);
        EXPECT_NE(At(x0 + past, y0 + in), kRed);
        EXPECT_NE(At(x0 + in, y0 + past), kRed);
        EXPECT_NE(At(x1 - past, y1 - in), kBlue);
        const int midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
        EXPECT_EQ(At(midX, y0 + in), kGray);
        EXPECT_EQ(At(x0 + in, midY), kGray);
        EXPECT_EQ(At(midX, y1 - in), kGray);
        EXPECT_EQ(At(midX, midY), kMagenta);
        EXPECT_EQ(At(x0 - 1, y0), kBlack);
        EXPECT_EQ(At(x1 + 1, y1), kBlack);
        engine.DestroyImmediate(o);
    }
}

// Smaller than its two borders, a sliced image shares its size between them; nothing draws outside it.
TEST_F(CanvasImageTest, ASlicedImageSmallerThanItsBordersStaysInItsRectangle) {
    auto* sprite = engine.CreateAsset<Sprite>("Nine", Ref<Texture>(MakeTexture(9, 9, NinePatch)), Rect{0, 0, 9, 9},
                                              glm::vec2{0.5f, 0.5f}, glm::vec4{3, 3, 3, 3});
    SpriteImage(100, 100, 4, 4, sprite, Image::ImageType::Sliced);
    Draw();
    EXPECT_EQ(LitInsideOutside(100, 100, 104, 104), std::make_pair(16, 0));
    EXPECT_EQ(At(100, 100), kRed);
    EXPECT_EQ(At(103, 103), kBlue);
}

// A 10 x 10 sprite, left half red, right half blue, repeats at its size; the last tile is cut off.
TEST_F(CanvasImageTest, ATiledImageRepeatsTheSpriteAtItsSize) {
    Texture* texture = MakeTexture(10, 10, [](int x, int, int, int) { return x < 5 ? kRed : kBlue; });
    auto* sprite = engine.CreateAsset<Sprite>("Halves", Ref<Texture>(texture), Rect{0, 0, 10, 10});
    SpriteImage(100, 100, 35, 20, sprite, Image::ImageType::Tiled);
    Draw();
    for (int x : {102, 112, 122, 132}) EXPECT_EQ(At(x, 105), kRed) << x;
    for (int x : {107, 117, 127}) EXPECT_EQ(At(x, 105), kBlue) << x;
    EXPECT_EQ(At(100, 115), kRed);
    EXPECT_EQ(At(135, 105), kBlack);
    EXPECT_EQ(LitInsideOutside(100, 100, 135, 120), std::make_pair(35 * 20, 0));
}

// A fill up to a fraction covers the part its method, origin and direction name and leaves the rest alone.
TEST_F(CanvasImageTest, FillsCoverTheirPartOfTheRectangle) {
    using M = Image::FillMethod;
    struct Case {
        const char* what;
        M method;
        int origin;
        bool clockwise;
        float amount;
        int litShare;                               // per cent of the rectangle
        std::vector<std::pair<int, int>> lit, dark; // points, from the rectangle's lower-left corner
    };
    const std::vector<Case> cases = {
        {"horizontal from the left", M::Horizontal, 0, true, 0.5f, 50, {{10, 50}, {45, 50}}, {{55, 50}, {90, 50}}},
        {"horizontal from the right", M::Horizontal, 1, true, 0.25f, 25, {{90, 50}}, {{60, 50}, {10, 50}}},
        {"vertical from the top", M::Vertical, 1, true, 0.5f, 50, {{50, 90}}, {{50, 10}}},
        {"radial 360 from the bottom, clockwise", M::Radial360, 0, true, 0.5f, 50, {{10, 50}, {45, 90}}, {{90, 50}}},
        {"radial 360 from the bottom, counter-clockwise", M::Radial360, 0, false, 0.5f, 50, {{90, 50}}, {{10, 50}}},
        {"radial 360 from the top, a quarter", M::Radial360, 2, true, 0.25f, 25, {{75, 75}}, {{25, 75}, {75, 25}}},
        {"radial 360, three quarters", M::Radial360, 0, true, 0.75f, 75, {{25, 25}, {25, 75}, {75, 75}}, {{75, 25}}},
        {"radial 180 from the bottom", M::Radial180, 0, true, 0.5f, 50, {{10, 20}}, {{90, 20}}},
        {"radial 90 from the bottom-left", M::Radial90, 0, true, 0.5f, 50, {{10, 90}}, {{90, 10}}},
        {"radial 90 from the top-right", M::Radial90, 2, false, 0.5f, 50, {{10, 90}}, {{90, 10}}},
        {"full", M::Radial360, 3, false, 1.0f, 100, {{1, 1}, {98, 98}}, {}},
        {"empty", M::Horizontal, 0, true, 0.0f, 0, {}, {{50, 50}}},
    };
    auto* image = ImageBox("Fill", canvasObject, 100, 100, 100, 100)->GetComponent<Image>();
    image->SetColor({1, 0, 0, 1});
    image->SetImageType(Image::ImageType::Filled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        Draw();
        auto [inside, outside] = LitInsideOutside(100, 100, 200, 200);
        EXPECT_EQ(outside, 0);
        EXPECT_NEAR(inside, c.litShare * 100, 150);
        for (auto [x, y] : c.lit) EXPECT_EQ(At(100 + x, 100 + y), kRed) << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_EQ(At(100 + x, 100 + y), kBlack) << x << "," << y;
    }
}

} // namespace
