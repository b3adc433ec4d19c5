#include "UiFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace lumbera::test {
namespace {

constexpr float kEps = 1e-3f;

void ExpectCorners(const RectTransform& r, glm::vec2 min, glm::vec2 max) {
    const auto c = r.WorldCorners();
    EXPECT_NEAR(c[0].x, min.x, kEps) << r.GetSceneObject().Name() << " left";
    EXPECT_NEAR(c[0].y, min.y, kEps) << r.GetSceneObject().Name() << " bottom";
    EXPECT_NEAR(c[2].x, max.x, kEps) << r.GetSceneObject().Name() << " right";
    EXPECT_NEAR(c[2].y, max.y, kEps) << r.GetSceneObject().Name() << " top";
}

class UiLayoutTest : public UiFixture {
protected:
    // A panel stretched over the canvas with 10-unit margins, a 100 x 50 badge pinned 20 units from the
    // top-right corner of the panel, and a half-width column stretched in the panel's left half.
    void BuildPanel() {
        auto rect = [&](const char* name, RectTransform* parent) {
            return engine.CreateObject(name, &parent->GetSceneObject())->AddComponent<RectTransform>();
        };
        panel = rect("Panel", RectOf(canvasObject));
        panel->SetAnchorMin({0, 0});
        panel->SetAnchorMax({1, 1});
        panel->SetOffsetMin({10, 10});
        panel->SetOffsetMax({-10, -10});
        badge = rect("Badge", panel);
        badge->SetAnchorMin({1, 1});
        badge->SetAnchorMax({1, 1});
        badge->SetPivot({1, 1});
        badge->SetSizeDelta({100, 50});
        badge->SetAnchoredPosition({-20, -20});
        column = rect("Column", panel);
        column->SetAnchorMin({0, 0});
        column->SetAnchorMax({0.5f, 1});
        column->SetPivot({0, 0});
        column->SetOffsetMin({0, 0});
        column->SetOffsetMax({0, 0});
    }

    RectTransform* panel = nullptr;
    RectTransform* badge = nullptr;
    RectTransform* column = nullptr;
};

// The canvas keeps the reference width (or height) and fills the screen; children follow their anchors.
TEST_F(UiLayoutTest, ScreenChangeResizesTheCanvasAndAnchoredChildrenFollow) {
    BuildPanel();
    struct Case {
        int w, h;
        float match;
        glm::vec2 canvasSize;
        float scale;
    } cases[] = {
        {720, 1280, 0, {720, 1280}, 1.0f},
        {1080, 2160, 0, {720, 1440}, 1.5f},
        {1080, 2160, 1, {640, 1280}, 2160.0f / 1280.0f},
        {1440, 1280, 1, {1440, 1280}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        screen().SetSize(c.w, c.h);
        scaler->SetMatchWidthOrHeight(c.match);
        engine.Step(0.02);
        auto* rect = RectOf(canvasObject);
        EXPECT_NEAR(rect->GetRect().width, c.canvasSize.x, kEps);
        EXPECT_NEAR(rect->GetRect().height, c.canvasSize.y, kEps);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5);
        // The canvas covers the screen exactly.
        ExpectCorners(*rect, {0, 0}, {float(c.w), float(c.h)});
        const float s = c.scale;
        ExpectCorners(*panel, {10 * s, 10 * s}, {c.w - 10 * s, c.h - 10 * s});
        ExpectCorners(*badge, {c.w - 130 * s, c.h - 80 * s}, {c.w - 30 * s, c.h - 30 * s});
        ExpectCorners(*column, {10 * s, 10 * s}, {c.w * 0.5f, c.h - 10 * s});
    }
}

// Reads between frames see the change at once: the screen, a scaler setting, a parent's size.
TEST_F(UiLayoutTest, RectanglesReadMidFrameAreCurrent) {
    BuildPanel();
    engine.Step(0.02);
    screen().SetSize(1080, 2160);
    ExpectCorners(*panel, {15, 15}, {1065, 2145});
    EXPECT_NEAR(column->GetRect().width, 525.0f / 1.5f, kEps);
    scaler->SetMatchWidthOrHeight(1);
    EXPECT_NEAR(RectOf(canvasObject)->GetRect().width, 640, kEps);
    panel->SetOffsetMax({-110, -10});
    EXPECT_NEAR(column->GetRect().width, (640 - 120) / 2.0f, kEps);
    ExpectCorners(*badge, {1080 - 230 * 2160.0f / 1280, 2160 - 80 * 2160.0f / 1280},
                  {1080 - 130 * 2160.0f / 1280, 2160 - 30 * 2160.0f / 1280});
}

// Frames in which nothing moves leave the layout alone: fitting the canvas to an unchanged screen changes
// no placement, so nothing is worked out again.
TEST_F(UiLayoutTest, AnUnchangedFrameChangesNoPlacement) {
    BuildPanel();
    screen().SetSize(1080, 2160);
    engine.Step(0.02);
    const uint64_t generation = engine.PlacementGeneration();
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_EQ(engine.PlacementGeneration(), generation);
    badge->SetSizeDelta({100, 50}); // the same value
    EXPECT_EQ(engine.PlacementGeneration(), generation);
    badge->SetSizeDelta({100, 60});
    EXPECT_GT(engine.PlacementGeneration(), generation);
}

// Under a canvas parented to a moved, scaled object the canvas still covers the screen.
TEST_F(UiLayoutTest, ACanvasUnderAPlacedParentStillCoversTheScreen) {
    SceneObject* holder = engine.CreateObject("Holder");
    holder->GetTransform().SetLocalPosition({100, -50, 3});
    holder->GetTransform().SetLocalScale({2, 2, 2});
    holder->GetTransform().SetLocalEulerAngles({0, 0, 30});
    canvasObject->SetParent(holder, false);
    engine.Step(0.02);
    ExpectCorners(*RectOf(canvasObject), {0, 0}, {720, 1280});
}

// A canvas nested in another is laid out as a plain rectangle of it, not fitted to the screen.
TEST_F(UiLayoutTest, ANestedCanvasIsNotFittedToTheScreen) {
    SceneObject* inner = Box("Inner", canvasObject, 100, 200, 300, 400);
    inner->AddComponent<Canvas>();
    engine.Step(0.02);
    EXPECT_FALSE(UiSystem::IsRootCanvas(*inner->GetComponent<Canvas>()));
    ExpectCorners(*RectOf(inner), {100, 200}, {400, 600});
}

// Rotation and scale inside the canvas carry through to the corners and the hit test.
TEST_F(UiLayoutTest, RotatedChildCornersAndHits) {
    SceneObject* o = ImageBox("Turned", canvasObject, 0, 0, 200, 100);
    auto* r = RectOf(o);
    r->SetAnchorMin({0.5f, 0.5f});
    r->SetAnchorMax({0.5f, 0.5f});
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition({0, 0});
    r->SetLocalEulerAngles({0, 0, 90});
    engine.Step(0.02);
    const auto c = r->WorldCorners();
    // Bottom-left goes to bottom-right after a quarter turn counter-clockwise.
    EXPECT_NEAR(c[0].x, 360 + 50, kEps);
    EXPECT_NEAR(c[0].y, 640 - 100, kEps);
    EXPECT_EQ(HitName(360 + 40, 640 + 90), "Turned");
    EXPECT_EQ(HitName(360 + 90, 640 + 40), "");
}

} // namespace
} // namespace lumbera::test
