// The UI's script API, driven from Lua against a real engine: pointer calls go through the input pass and
// the hit test like real input.
#include "script/binding/UiApi.h"

#include "BindingTestFixture.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiComponents.h"
#include "script/binding/EngineApi.h"

namespace lumbera::script::test {
namespace {

// Counts clicks and drags.
class ClickCounter : public Component,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
    LUMBERA_TYPE(ClickCounter, Component)
public:
    using Component::Component;
    int clicks = 0, drags = 0, ends = 0;
    // Screen position at the release, copied out because the event data belongs to the caller.
    glm::vec2 endedAt{0.0f};
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData& e) override {
        ++ends;
        endedAt = e.position;
    }
};

// "Canvas" (720 x 1280) with a button "Ok" in the middle and a button "Hidden" under a full-screen cover.
class UiApiTest : public BindingTest {
protected:
    void SetUp() override {
        RegisterUiComponents(engine.ComponentTypes());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterUiApi(L);
        });
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        // Offsets are from the middle of the canvas, so this button covers x 260 to 460 and y 600
        // to 680.
        ok = Button("Ok", canvas, {0, 0});
        hidden = Button("Hidden", canvas, {0, 400});
        // The cover is made after the Hidden button under the same parent, so it lies in front. It
        // spans y 890 to 1190, which takes in the whole of that button (1000 to 1080) and stays
        // clear of Ok.
        SceneObject* cover = engine.CreateObject("Cover", canvas);
        cover->AddComponent<RectTransform>()->SetSizeDelta({720, 300});
        cover->GetComponent<RectTransform>()->SetAnchoredPosition({0, 400});
        // The cover has no pointer handler of its own, yet it must still stop the click from
        // reaching the button behind it.
        cover->AddComponent<Image>();
        Run("near = function(a, b) return math.abs(a - b) < 1e-3 end");
    }
    // The rectangle is added before the size and position can be set on it. The counter is
    // returned so that tests can read its counts directly.
    ClickCounter* Button(const char* name, SceneObject* parent, glm::vec2 at) {
        SceneObject* o = engine.CreateObject(name, parent);
        o->AddComponent<RectTransform>()->SetSizeDelta({200, 80});
        o->GetComponent<RectTransform>()->SetAnchoredPosition(at);
        o->AddComponent<Image>();
        return o->AddComponent<ClickCounter>();
    }
    ClickCounter* ok = nullptr;
    ClickCounter* hidden = nullptr;
};

TEST_F(UiApiTest, ClickGoesThroughTheHitTestInTheNextInputPass) {
    // The call just queues the click: the count stays 0 until the next step runs the input pass.
    Run("EventSystem.Click(SceneObject.Find('Canvas/Ok'))");
    EXPECT_EQ(ok->clicks, 0);
    engine.Step(0.02);
    EXPECT_EQ(ok->clicks, 1);
    // A component names its object too; the covered button gets nothing.
    Run("EventSystem.Click(SceneObject.Find('Canvas/Ok'):GetComponent('Image'))");
    // Both clicks wait for the same step. Ok gets its second one, while the click aimed at Hidden
    // lands on the cover.
    Run("EventSystem.Click(SceneObject.Find('Canvas/Hidden'))");
    engine.Step(0.02);
    EXPECT_EQ(ok->clicks, 2);
    EXPECT_EQ(hidden->clicks, 0);
}

TEST_F(UiApiTest, DragAndRawPointerCalls) {
    // A press, then four moves a quarter of the way each.
    Run("EventSystem.Drag(SceneObject.Find('Canvas/Ok'), 0, -200, 0.125)");
    // The first step delivers the press and the other three a move each.
    for (int i = 0; i < 4; ++i) engine.Step(0.03125);
    EXPECT_EQ(ok->drags, 3);
    EXPECT_EQ(ok->ends, 0);
    // The fifth step brings the last move and the release together.
    engine.Step(0.03125);
    EXPECT_EQ(ok->drags, 4);
    EXPECT_EQ(ok->ends, 1);
    // The centre (360, 640) plus (0, -200).
    EXPECT_EQ(ok->endedAt, glm::vec2(360, 440));
    // A release that ends a drag is not a click as well.
    EXPECT_EQ(ok->clicks, 0);
    // Three raw calls in one input pass. Both points are inside Ok, and the move of 5 by 5 is too
    // short to start a drag, so this counts as a click.
    Run("EventSystem.PointerDown(300, 650) EventSystem.PointerMove(305, 645) EventSystem.PointerUp(305, 645)");
    engine.Step(0.02);
    EXPECT_EQ(ok->clicks, 1);
}

TEST_F(UiApiTest, BadPointerTargetsAreScriptErrors) {
    EXPECT_EQ(ErrorOf("EventSystem.Click(nil)"), "test:1: EventSystem.Click: no object given (nil or destroyed)");
    // A bare scene object without a RectTransform has no place on the screen to press.
    engine.CreateObject("Plain");
    EXPECT_EQ(ErrorOf("EventSystem.Drag(SceneObject.Find('Plain'), 1, 2)"),
              "test:1: EventSystem.Drag: 'Plain' has no UI rectangle");
    // An endless duration is refused at the call, so no drag is queued that could not finish.
    EXPECT_EQ(ErrorOf("EventSystem.Drag(SceneObject.Find('Canvas/Ok'), 1, 2, math.huge)"),
              "test:1: EventSystem.Drag: the distance must be finite and the seconds finite and not negative");
}

TEST_F(UiApiTest, ScreenCanvasAndWidgetMembers) {
    // No step runs between this change and the script's reads, so the canvas has to refit itself
    // without waiting for a frame.
    engine.Singleton<Screen>().SetSize(1080, 2160);
    // Matching the width gives 1080 / 720 = 1.5 and a height of 2160 / 1.5 = 1440. Matching the
    // height gives 2160 / 1280 = 1.6875 and a width of 1080 / 1.6875 = 640. The corners are in
    // screen pixels: half of Ok's width is 100 * 1.6875, so its left edge is at 540 - 168.75 =
    // 371.25.
    Run(R"lua(
        local canvas = SceneObject.Find('Canvas')
        assert(Screen.width == 1080 and Screen.height == 2160)
        local c = canvas:GetComponent('Canvas')
        assert(near(c.scaleFactor, 1.5) and c.renderMode == 0)
        local r = canvas.transform.rect
        assert(near(r.width, 720) and near(r.height, 1440))
        canvas:GetComponent('CanvasScaler').matchWidthOrHeight = 1
        assert(near(canvas.transform.rect.width, 640), 'refitted at once')
        local corners = SceneObject.Find('Canvas/Ok').transform:GetWorldCorners()
        assert(#corners == 4 and near(corners[1].x, 540 - 100 * 2160 / 1280))
        local img = SceneObject.Find('Canvas/Ok'):GetComponent('Image')
        img.type = 3; img.fillMethod = 4; img.fillOrigin = 2; img.fillClockwise = false
        assert(img.type == 3 and img.fillMethod == 4 and img.fillOrigin == 2 and not img.fillClockwise)
        img.type = 9
        assert(img.type == 3, 'out of range keeps the value')
    )lua");
    // The later write of 9 raised no error and changed nothing, so the 3 set before it still
    // stands.
    EXPECT_EQ(ok->GetSceneObject().GetComponent<Image>()->GetImageType(), Image::ImageType::Filled);
}

} // namespace
} // namespace lumbera::script::test
