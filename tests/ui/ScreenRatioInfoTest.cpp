// Screen adaptation: the canvas values for the real screen, and the components that use them.
#include "ui/ScreenRatioInfo.h"
#include "core/GameMgr.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "support/CoreFixture.h"
#include "ui/ShellUiComponents.h"
#include "ui/SivSafeAreaView.h"
#include "ui/UIBackGroundSet.h"
#include "ui/UICompatibility.h"

#include <gtest/gtest.h>

namespace lumbera {
namespace {

// Checks how screen size becomes canvas values and how components size or anchor themselves from
// them. In the canvas and background tests, SetScreen stores a resolution and match mode, then has
// the engine's ScreenRatioInfo compute its values; the expected sizes of UIBackGroundSet follow
// from that canvas. The safe area test sets the Screen directly, because its anchors are fractions
// of the screen and not canvas units. A second fixture, with a running script host, drives the
// same per-engine record from Lua and reads the results back in C++.
class ScreenAdaptation : public ::testing::Test {
protected:
    ScreenAdaptation() {
        RegisterUiComponents(engine.ComponentTypes());
        RegisterShellUiComponents(engine.ComponentTypes());
    }

    ScreenRatioInfo& Info() { return ScreenRatioInfo::Of(engine); }
    void SetScreen(int w, int h, bool matchWidth) {
        engine.Singleton<Screen>().SetSize(w, h);
        Info().CanvasMatchWidth = matchWidth;
        // Set works from the screen size and CanvasMatchWidth as they stand at the call, so both
        // are stored first.
        Info().Set(engine);
    }
    // A UI object with an image showing a sprite of a texture of that size (no sprite when w is 0).
    SceneObject* Background(int w, int h) {
        SceneObject* o = engine.CreateObject("Bg");
        // The 10 x 10 start matches no expected result, so a background that was never resized
        // fails the size checks.
        o->AddComponent<RectTransform>()->SetSizeDelta({10, 10});
        Image* image = o->AddComponent<Image>();
        if (w > 0) {
            Texture* t = engine.CreateAsset<Texture>("T", w, h);
            // The sprite rectangle covers the whole texture, so the image's proportions are
            // exactly w to h.
            image->SetSprite(engine.CreateAsset<Sprite>("S", t, Rect{0, 0, float(w), float(h)}));
        }
        return o;
    }
    // The result of the cast is dereferenced at once, so the object must own a RectTransform;
    // Background adds one, and copies of its objects keep it.
    static RectTransform& RectOf(SceneObject* o) { return *Cast<RectTransform>(&o->GetTransform()); }

    Engine engine;
    // Must stay declared after engine: members are built in declaration order and this one takes
    // the engine's log, and it is destroyed before the engine.
    LogCapture log{engine.GetLog()};
};

TEST_F(ScreenAdaptation, CanvasValuesFollowTheScreenAndTheMatchMode) {
    // Matching the width fixes the canvas at 720 wide, matching the height at 1280 high, and the
    // scale is canvas units per screen pixel. For 1080 x 2160 by width that is 720 / 1080 = 0.6667
    // and a height of 2160 x 0.6667 = 1440; by height it is 1280 / 2160 = 0.5926 and a width of
    // 640.
    struct Case {
        int w, h;
        bool matchWidth;
        float ratio, canvasW, canvasH, scale;
        const char* line;
    } cases[] = {
        {1080, 2160, true, 0.5f, 720, 1440, 0.6667f, "Canvas.height:1440,Canvas.width:720"},
        {1080, 2160, false, 0.5f, 640, 1280, 0.5926f, "Canvas.height:1280,Canvas.width:640"},
        {720, 1280, true, 0.5625f, 720, 1280, 1, "Canvas.height:1280,Canvas.width:720"},
        // Landscape: the width still matches 720 and the canvas gets short.
        {1920, 1080, true, 1.7778f, 720, 405, 0.375f, "Canvas.height:405,Canvas.width:720"},
        // A float's own shortest digits, not those of its double widening.
        {1125, 2436, true, 0.4618f, 720, 1559.04f, 0.64f, "Canvas.height:1559.04,Canvas.width:720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.matchWidth ? " width" : " height"));
        // Drops the entries of earlier cases, so the count of one below proves that a single Set
        // writes exactly one line.
        log.Clear();
        SetScreen(c.w, c.h, c.matchWidth);
        EXPECT_EQ(Info().ScreenWidth, float(c.w));
        EXPECT_EQ(Info().ScreenHeight, float(c.h));
        EXPECT_NEAR(Info().ScreenRatio, c.ratio, 1e-4);
        EXPECT_NEAR(Info().CanvasRealWidth, c.canvasW, 1e-3);
        EXPECT_NEAR(Info().CanvasRealHeight, c.canvasH, 1e-3);
        EXPECT_NEAR(Info().CanvasScaleToScreen, c.scale, 1e-4);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text, c.line);
    }
}

TEST_F(ScreenAdaptation, RectOffsetInsetsTheMainAreaInCanvasUnits) {
    SetScreen(1080, 2160, false);
    // Both vectors start at 9 so that the zeros expected in x show that GetRectOffset writes x as
    // well as y.
    glm::vec2 min{9}, max{9};
    // 54 screen pixels x 0.5926 canvas units per pixel = 32, added at the bottom as a positive
    // minimum and taken off the top as a negative maximum.
    Info().GetRectOffset(54, min, max);
    EXPECT_NEAR(min.x, 0, 1e-6);
    EXPECT_NEAR(min.y, 32, 1e-3);
    EXPECT_NEAR(max.x, 0, 1e-6);
    EXPECT_NEAR(max.y, -32, 1e-3);
}

TEST_F(ScreenAdaptation, BackgroundCoversTheCanvasKeepingItsProportions) {
    SetScreen(1080, 2160, true); // canvas 720 x 1440
    // The canvas ratio is 0.5. A wider image fills the height: 2048 x 1024 has ratio 2, so 1440
    // high gives 2880 wide. A narrower one fills the width: ratio 0.25 at 720 wide gives 2880
    // high.
    struct Case {
        int w, h;
        glm::vec2 size;
    } cases[] = {
        {1024, 2048, {720, 1440}},
        {2048, 1024, {2880, 1440}},
        {512, 2048, {720, 2880}}, // narrower than the screen: the width fits, the height overflows
        {0, 0, {720, 1440}},      // no sprite: the canvas size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SceneObject* o = Background(c.w, c.h);
        // The size is checked with no engine step in between, so the component must do its work
        // while it is being added.
        auto* set = o->AddComponent<UIBackGroundSet>();
        RectTransform& rect = RectOf(o);
        EXPECT_NEAR(rect.SizeDelta().x, c.size.x, 1e-3);
        EXPECT_NEAR(rect.SizeDelta().y, c.size.y, 1e-3);
        EXPECT_EQ(rect.AnchorMin(), glm::vec2(0.5f));
        EXPECT_EQ(rect.AnchorMax(), glm::vec2(0.5f));
        EXPECT_EQ(rect.AnchoredPosition(), glm::vec2(0));
        if (c.w > 0) {
            // By default the component takes the ratio from the image and leaves it in UseRatio.
            EXPECT_FLOAT_EQ(set->UseRatio, float(c.w) / float(c.h));
        }
    }
}

// Fields come from the template before the creation moment: a copy of a configured original sizes itself by them.
TEST_F(ScreenAdaptation, BackgroundFieldsChooseTheRatio) {
    SetScreen(1080, 2160, true);
    // The texture's ratio of 2 would give a width of 2880, so a case that wrongly used it would
    // stand out. In the first case JustFullScreen wins over both the image and the 0.56, which
    // would give about 806 x 1440.
    struct Case {
        bool justFullScreen, useImageRatio;
        float useRatio;
        glm::vec2 size;
    } cases[] = {
        {true, true, 0.56f, {720, 1440}},
        {false, false, 1.0f, {1440, 1440}}, // the texture's 2:1 is not used
        {false, false, 0.25f, {720, 2880}},
        {false, false, 0.0f, {720, 1440}}, // no usable ratio: the canvas size
    };
    for (const Case& c : cases) {
        SceneObject* original = Background(2048, 1024);
        // The original has already sized itself with default fields here, so the settings below
        // cannot affect it; only the copy shows their effect.
        auto* set = original->AddComponent<UIBackGroundSet>();
        set->JustFullScreen = c.justFullScreen;
        set->UseImageRatio = c.useImageRatio;
        set->UseRatio = c.useRatio;
        SceneObject* copy = engine.Instantiate(*original);
        ASSERT_NE(copy, nullptr);
        EXPECT_NEAR(RectOf(copy).SizeDelta().x, c.size.x, 1e-3) << c.useRatio;
        EXPECT_NEAR(RectOf(copy).SizeDelta().y, c.size.y, 1e-3) << c.useRatio;
    }
}

TEST_F(ScreenAdaptation, BackgroundWithoutImageRemovesItselfAndChangesNothing) {
    SetScreen(1080, 2160, true);
    SceneObject* o = engine.CreateObject("NoImage");
    RectTransform* rect = o->AddComponent<RectTransform>();
    // Stretched anchors and an uneven size differ from the centred anchors and canvas size the
    // component would set, so any write to them is noticed.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({10, 20});
    o->AddComponent<UIBackGroundSet>();
    // The removal is looked for only after a frame has run.
    engine.Step(0.02);
    EXPECT_EQ(o->GetComponent<UIBackGroundSet>(), nullptr);
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(10, 20));
}

TEST_F(ScreenAdaptation, SafeAreaViewAnchorsToTheScreensSafeArea) {
    Screen& screen = engine.Singleton<Screen>();
    screen.SetSize(1080, 2160);
    SceneObject* o = engine.CreateObject("Panel");
    RectTransform* rect = o->AddComponent<RectTransform>();
    auto* view = o->AddComponent<SivSafeAreaView>();
    // Anchors are the area's edges divided by the screen size: a bottom of 108 / 2160 gives 0.05
    // and a top of (108 + 1944) / 2160 gives 0.95. With no area set, the whole screen counts.
    struct Case {
        std::optional<Rect> area;
        glm::vec2 min, max;
    } cases[] = {
        {std::nullopt, {0, 0}, {1, 1}},
        {Rect{0, 108, 1080, 1944}, {0, 0.05f}, {1, 0.95f}},
        {Rect{54, 0, 972, 2052}, {0.05f, 0}, {0.95f, 0.95f}},
        {Rect{0, 0, 2160, 4320}, {0, 0}, {1, 1}}, // past the screen: cut to it
    };
    for (const Case& c : cases) {
        screen.SetSafeArea(c.area);
        // Called by hand after each change, so the test needs no frame between cases.
        view->ApplySafeArea();
        EXPECT_NEAR(rect->AnchorMin().x, c.min.x, 1e-6);
        EXPECT_NEAR(rect->AnchorMin().y, c.min.y, 1e-6);
        EXPECT_NEAR(rect->AnchorMax().x, c.max.x, 1e-6);
        EXPECT_NEAR(rect->AnchorMax().y, c.max.y, 1e-6);
    }
}

TEST_F(ScreenAdaptation, CompatibilitySwitchIsKeptPerEngine) {
    auto* c = engine.CreateObject("C")->AddComponent<UICompatibility>();
    EXPECT_FALSE(engine.Singleton<TouchGestureSettings>().uiCompatibility);
    c->SetCompatibility(true);
    EXPECT_TRUE(engine.Singleton<TouchGestureSettings>().uiCompatibility);
    // Created while the first engine's switch is on, so a value shared between engines would show
    // up as true here.
    Engine other;
    EXPECT_FALSE(other.Singleton<TouchGestureSettings>().uiCompatibility);
    c->SetCompatibility(false);
    EXPECT_FALSE(engine.Singleton<TouchGestureSettings>().uiCompatibility);
}

// Scripts see the engine's record as static fields of ScreenRatioInfo.
class ScreenRatioInfoScript : public test::CoreFixture {
protected:
    void SetUp() override {
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the script host
    }
};

TEST_F(ScreenRatioInfoScript, FieldsSetAndRectOffsetFromScripts) {
    engine.Singleton<Screen>().SetSize(1080, 2160);
    // The first assertion relies on nothing having called Set yet, hence the width of 0. The
    // canvas text is captured before CanvasRealWidth is overwritten with 1, so it holds the
    // computed value.
    Lua(R"(
        assert(ScreenRatioInfo.CanvasMatchWidth == true and ScreenRatioInfo.ScreenWidth == 0)
        assert(ScreenRatioInfo.New() ~= nil)
        ScreenRatioInfo.CanvasMatchWidth = false
        ScreenRatioInfo.ScreenPxOffset = 54
        ScreenRatioInfo.Set()
        local min, max = ScreenRatioInfo.GetRectOffset(ScreenRatioInfo.ScreenPxOffset)
        offset = string.format("%.3f,%.3f,%.3f,%.3f", min.x, min.y, max.x, max.y)
        canvas = ScreenRatioInfo.CanvasRealWidth .. "x" .. ScreenRatioInfo.CanvasRealHeight
        ScreenRatioInfo.CanvasRealWidth = 1
    )");
    EXPECT_EQ(Global("offset"), "0.000,32.000,0.000,-32.000");
    EXPECT_EQ(Global("canvas"), "640x1280");
    const ScreenRatioInfo& info = ScreenRatioInfo::Of(engine);
    EXPECT_FALSE(info.CanvasMatchWidth);
    EXPECT_EQ(info.ScreenPxOffset, 54);
    // The script's write came after Set and stays in the record, which shows that fields are
    // stored and not recomputed on reading.
    EXPECT_EQ(info.CanvasRealWidth, 1);
    // Each field is written and read back within one script; an empty error text means that the
    // assignment was accepted and the assertion held.
    for (const char* field : {"ScreenWidth", "ScreenHeight", "ScreenRatio", "CanvasRealHeight", "CanvasScaleToScreen"})
        EXPECT_EQ(ErrorOf(std::string("ScreenRatioInfo.") + field + " = 2  assert(ScreenRatioInfo." + field + " == 2)"),
                  "")
            << field;
    // Reads the last field through C++, showing that the script's write reached the engine's own
    // record.
    EXPECT_EQ(info.CanvasScaleToScreen, 2);
}

} // namespace
} // namespace lumbera
