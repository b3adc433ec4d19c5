#include "engine/CanvasDrawFixture.h"
#include "engine/ui/Text.h"
#include "support/FontFiles.h"

#include <string>

using namespace lumbera;

namespace {

using test::Lit;
using test::Rgba;

const std::string kChinese = "友情提示请稍候再试";

// Text labels drawn glyph by glyph from the shared atlas, with the client's default fonts.
class CanvasTextTest : public test::CanvasDrawFixture {
protected:
    void SetUp() override {
        CanvasDrawFixture::SetUp();
        engine.GetServices().fonts.Wire(test::TestFontEngine());
    }
    Text* Label(const std::string& name, float x, float y, float w, float h, const std::string& content, int size = 32,
                TextAnchor anchor = TextAnchor::UpperLeft) {
        auto* text = Box(name, canvasObject, x, y, w, h)->AddComponent<Text>();
        text->SetText(content);
        text->SetFontSize(size);
        text->SetAlignment(anchor);
        text->SetColor({1, 1, 1, 1});
        return text;
    }
};

// The label's pixels stay inside its rectangle and sit at the side its alignment names.
TEST_F(CanvasTextTest, ALabelDrawsInsideItsRectangleOnTheSideItsAlignmentNames) {
    constexpr int x0 = 200, y0 = 600, w = 400, h = 120;
    struct Case {
        TextAnchor anchor;
        int column; // 0 left, 1 centre, 2 right
        int row;    // 0 upper, 1 middle, 2 lower
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},    {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerRight, 2, 2},
    };
    Text* text = Label("Label", x0, y0, w, h, "Hello 你好");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        text->SetAlignment(c.anchor);
        Draw();
        auto [inside, outside] = LitInsideOutside(x0, y0, x0 + w, y0 + h);
        EXPECT_GT(inside, 300);
        EXPECT_EQ(outside, 0);
        const Lit lit = LitIn(x0, y0, x0 + w, y0 + h);
        const int left = lit.x0 - x0, right = x0 + w - 1 - lit.x1;
        const int below = lit.y0 - y0, above = y0 + h - 1 - lit.y1;
        if (c.column == 0) {
            EXPECT_LT(left, 6);
        }
        if (c.column == 1) {
            EXPECT_NEAR(left, right, 3);
        }
        if (c.column == 2) {
            EXPECT_LT(right, 6);
        }
        if (c.column != 0) {
            EXPECT_GT(left, 100);
        }
        if (c.row == 0) {
            EXPECT_LT(above, 16);
        }
        if (c.row == 1) {
            EXPECT_NEAR(above, below, 12);
        }
        if (c.row == 2) {
            EXPECT_LT(below, 16);
        }
        if (c.row != 0) {
            EXPECT_GT(above, 40);
        }
    }
}

// A line's layout is kept while it is drawn and let go a few frames after.
TEST_F(CanvasTextTest, LineLayoutsAreKeptWhileDrawnAndLetGoAfter) {
    Text* text = Label("Label", 0, 0, 700, 300, "Hello\n" + kChinese);
    Draw();
    EXPECT_EQ(drawer->CachedLines(), 2u);
    const PixelImage first = frame;
    Draw();
    EXPECT_EQ(frame.rgba, first.rgba);
    text->SetEnabled(false);
    for (int i = 0; i < CanvasDrawer::kLineFramesKept; ++i) Draw();
    EXPECT_EQ(drawer->CachedLines(), 0u);
}

TEST_F(CanvasTextTest, WrappedTextTakesMoreRows) {
    Text* wide = Label("Wide", 0, 800, 700, 300, kChinese);
    Draw();
    const Lit oneLine = LitIn();
    wide->SetEnabled(false);
    Label("Narrow", 0, 800, 100, 300, kChinese);
    Draw();
    const Lit wrapped = LitIn();
    EXPECT_GT(wrapped.Height(), 3 * oneLine.Height());
    EXPECT_LE(wrapped.Width(), 100);
    EXPECT_GT(oneLine.Width(), 200);
}

// A canvas drawn at twice the scale rasterises its text at twice the size: the same pixels as text of twice the
// size at scale 1, not a stretched copy of the small glyphs.
TEST_F(CanvasTextTest, AScaledCanvasRasterisesTextAtTheScaledSize) {
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetConstantScaleFactor(2);
    Text* small = Label("Small", 50, 300, 300, 60, "Hello", 20, TextAnchor::MiddleCenter);
    Draw();
    const Lit scaled = LitIn();
    const Font* font = small->FontInUse();
    ASSERT_NE(font, nullptr);
    const uint64_t id = font->Id().Packed();
    EXPECT_NE(drawer->Atlas().Find({id, 40, FontStyle::Normal, U'H'}), nullptr);
    EXPECT_EQ(drawer->Atlas().Find({id, 20, FontStyle::Normal, U'H'}), nullptr);

    scaler->SetConstantScaleFactor(1);
    small->SetEnabled(false);
    Label("Large", 100, 600, 600, 120, "Hello", 40, TextAnchor::MiddleCenter);
    Draw();
    const Lit large = LitIn();
    EXPECT_NEAR(scaled.count, large.count, large.count / 50);
    EXPECT_NEAR(scaled.Width(), large.Width(), 2);
    EXPECT_NEAR(scaled.Height(), large.Height(), 2);
}

// Past the largest size glyphs are rasterised at, a text draws those glyphs magnified: still at its size.
TEST_F(CanvasTextTest, TextLargerThanTheLargestGlyphsStillDrawsAtItsSize) {
    Text* text = Label("Huge", 0, 0, 720, 1280, "H", 500, TextAnchor::MiddleLeft);
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    Draw();
    const int normal = LitIn().Height();
    ASSERT_GT(normal, 200);
    text->SetFontSize(1000 * 14 / 10); // 1400 pixels: past 1024
    Draw();
    EXPECT_NEAR(LitIn().Height(), normal * 14 / 5, 8);
}

// Many labels and plain images drawn over one another share the atlas's texture: a handful of draw calls.
TEST_F(CanvasTextTest, TextsAndUntexturedImagesBatchIntoFewDrawCalls) {
    for (int i = 0; i < 40; ++i) {
        const float x = float(i % 4) * 170, y = float(i / 4) * 120;
        Colored(ImageBox("Back" + std::to_string(i), canvasObject, x, y, 160, 100), {0.2f, 0.2f, 0.6f, 1});
        Label("Label" + std::to_string(i), x, y, 160, 100, i % 2 ? "Score " + std::to_string(i) : kChinese, 24);
    }
    Draw();
    EXPECT_LE(device->DrawCalls(), 2);
    EXPECT_GT(LitIn().count, 40 * 160 * 100 / 2);
}

// An atlas too small for a frame's glyphs grows, or at its largest starts over mid-frame; either way the
// frame shows every glyph as a roomy atlas draws it.
TEST_F(CanvasTextTest, AFullAtlasGrowsOrStartsOverAndTheTextStillDraws) {
    for (int i = 0; i < 6; ++i) Label("Line" + std::to_string(i), 0, 1200 - 60 * float(i), 720, 60, kChinese, 40);
    Draw();
    const PixelImage roomy = frame;
    ASSERT_GT(LitIn().count, 1000);
    struct Case {
        const char* what;
        int start, max;
        bool startsOver;
    };
    const Case cases[] = {{"grows", 64, 1024, false}, {"starts over", 96, 96, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasDrawer small(*device, c.start, c.max);
        DrawWith(small);
        EXPECT_EQ(small.Atlas().StartsOver() > 0, c.startsOver);
        if (c.startsOver) {
            EXPECT_EQ(small.Atlas().Side(), c.max);
        } else {
            EXPECT_GT(small.Atlas().Side(), c.start);
        }
        EXPECT_EQ(frame.rgba, roomy.rgba);
        DrawWith(small); // and again, from whatever the atlas kept
        EXPECT_EQ(frame.rgba, roomy.rgba);
    }
}

} // namespace
