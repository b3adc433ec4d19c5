/*
 * Queues pointer actions, steps the engine and compares the exact order of handler calls with an
 * expected list. Small handler components append object and event names to one shared trace, so a
 * single list shows both who received an event and when. Nothing is delivered until a frame is
 * stepped, so a test pushes, steps, checks, and clears the trace before its next stage. Positions
 * are screen pixels, which here match canvas units, with y growing upward.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace lumbera::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Takes every pointer event and writes "Name:Event" into the trace.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler {
    LUMBERA_TYPE(Recorder, Component)
public:
    using Component::Component;
    // Not owned. It must be set before the first event arrives, because Note writes through it
    // without a check.
    std::vector<std::string>* trace = nullptr;
    // A copy taken while the latest handler ran, so a test can still read the event's fields after
    // the frame has ended.
    PointerEventData last;

    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Note("init", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }
    void OnScroll(PointerEventData& e) override { Note("scroll", e); }

private:
    // The handlers above all funnel through here, so trace order is call order across every object
    // sharing the same trace.
    void Note(const char* what, const PointerEventData& e) {
        last = e;
        trace->push_back(GetSceneObject().Name() + ":" + what);
    }
};

// Only drags: a scroll-view-like container.
class DragOnly : public Component,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
    LUMBERA_TYPE(DragOnly, Component)
public:
    using Component::Component;
    std::vector<std::string>* trace = nullptr;
    void OnInitializePotentialDrag(PointerEventData&) override { Note("init"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }

private:
    void Note(const char* what) { trace->push_back(GetSceneObject().Name() + ":" + what); }
};

// Only clicks: a plain button-like widget.
class ClickOnly : public Component, public IPointerClickHandler {
    LUMBERA_TYPE(ClickOnly, Component)
public:
    using Component::Component;
    std::vector<std::string>* trace = nullptr;
    void OnPointerClick(PointerEventData& e) override {
        // The count is part of the entry, so a double click reads as click1 then click2 instead of
        // two equal entries.
        trace->push_back(GetSceneObject().Name() + ":click" + std::to_string(e.clickCount));
    }
};

// A panel (records everything) holding a button image (records everything) and a label image inside the
// button that takes no events of its own, so its hits bubble to the button.
class UiPointerTest : public UiFixture {
protected:
    // On screen the button covers x 100..300, y 100..200, and the label x 110..160, y 110..160. A
    // point such as (150, 150) therefore hits the label first, while (150, 195) hits the button
    // itself.
    UiPointerTest() {
        panel = ImageBox("Panel", canvasObject, 0, 0, 720, 1280);
        button = ImageBox("Button", panel, 100, 100, 200, 100);
        label = ImageBox("Label", button, 10, 10, 50, 50);
        panel->AddComponent<Recorder>()->trace = &trace;
        buttonRecorder = button->AddComponent<Recorder>();
        buttonRecorder->trace = &trace;
    }
    PointerInput& input() { return PointerInput::Of(engine); }
    void Frame() { engine.Step(0.1); }
    // Gives the action a frame of its own, so the trace after the call holds just what this action
    // caused, provided the queue was empty and the trace cleared before.
    void At(PointerAction::Kind kind, float x, float y) {
        input().Push({kind, {x, y}});
        Frame();
    }

    std::vector<std::string> trace;
    SceneObject* panel;
    SceneObject* button;
    SceneObject* label;
    Recorder* buttonRecorder;
};

TEST_F(UiPointerTest, PressAndReleaseOnTheSameHandlerClicksAndBubblesFromTheHitGraphic) {
    input().Click({120, 120}); // on the label
    EXPECT_THAT(trace, IsEmpty()) << "queued until the input pass";
    Frame();
    // Enter runs from the innermost handler outwards, but down goes to the button alone: the
    // nearest handler takes it and the panel's recorder sees none.
    EXPECT_THAT(trace,
                ElementsAre("Button:enter", "Panel:enter", "Button:down", "Button:init", "Button:up", "Button:click"));
    // The press is recorded against the object that handled it, not against the label that was
    // hit.
    EXPECT_EQ(buttonRecorder->last.pointerPress.Get(), button);
    EXPECT_EQ(buttonRecorder->last.clickCount, 1);
}

TEST_F(UiPointerTest, ReleasingElsewhereGivesNoClick) {
    At(PointerAction::Kind::Down, 150, 195);
    trace.clear();
    // The button's top edge is y = 200, so 203 is over the panel after a move of only 8 pixels. Up
    // still goes to the pressed button, after its exit.
    At(PointerAction::Kind::Up, 150, 203); // under the drag threshold, released over the panel
    EXPECT_THAT(trace, ElementsAre("Button:exit", "Button:up"));
}

TEST_F(UiPointerTest, EnterAndExitStopAtTheCommonAncestor) {
    At(PointerAction::Kind::Move, 500, 500);
    EXPECT_THAT(trace, ElementsAre("Panel:enter"));
    trace.clear();
    // The panel is an ancestor of the button, so it stays entered and gets neither an exit nor a
    // second enter.
    At(PointerAction::Kind::Move, 150, 150);
    EXPECT_THAT(trace, ElementsAre("Button:enter"));
    trace.clear();
    At(PointerAction::Kind::Move, 500, 500);
    EXPECT_THAT(trace, ElementsAre("Button:exit"));
    trace.clear();
    At(PointerAction::Kind::Move, 1000, 500); // off the screen: nothing under it
    EXPECT_THAT(trace, ElementsAre("Panel:exit"));
}

// Moving less than the threshold is still a click; past it the drag begins and the press is no click.
TEST_F(UiPointerTest, DragBeginsPastTheThresholdAndIsNoClick) {
    At(PointerAction::Kind::Down, 150, 150);
    // A move of 5 pixels on both axes is about 7.1 pixels in length.
    At(PointerAction::Kind::Move, 155, 155);
    trace.clear();
    At(PointerAction::Kind::Up, 155, 155);
    EXPECT_THAT(trace, ElementsAre("Button:up", "Button:click"));

    trace.clear();
    At(PointerAction::Kind::Down, 150, 150);
    At(PointerAction::Kind::Move, 158, 150);
    EXPECT_THAT(trace, ElementsAre("Button:down", "Button:init")) << "8 px is under the threshold";
    trace.clear();
    // 20 pixels from the press crosses the threshold. This one move gives both begin and the first
    // drag, and the next move gives the second drag.
    At(PointerAction::Kind::Move, 170, 150);
    At(PointerAction::Kind::Move, 180, 150);
    EXPECT_THAT(trace, ElementsAre("Button:begin", "Button:drag", "Button:drag"));
    EXPECT_TRUE(buttonRecorder->last.dragging);
    // The delta runs from the previous move, 180 - 170 = 10, while the press position stays where
    // the pointer went down.
    EXPECT_EQ(buttonRecorder->last.delta, glm::vec2(10, 0));
    EXPECT_EQ(buttonRecorder->last.pressPosition, glm::vec2(150, 150));
    trace.clear();
    // Still inside the button, so the missing click comes from the drag and not from where the
    // pointer was released.
    At(PointerAction::Kind::Up, 180, 150);
    EXPECT_THAT(trace, ElementsAre("Button:up", "Button:end"));
}

TEST_F(UiPointerTest, TheEventSystemSetsTheDragThreshold) {
    engine.CreateObject("EventSystem")->AddComponent<EventSystem>()->SetPixelDragThreshold(30);
    EXPECT_EQ(input().DragThreshold(), 30.0f);
    At(PointerAction::Kind::Down, 150, 150);
    // The same 20 pixel move that starts a drag in the test above stays a click under a threshold
    // of 30.
    At(PointerAction::Kind::Move, 170, 150);
    trace.clear();
    At(PointerAction::Kind::Up, 170, 150);
    EXPECT_THAT(trace, ElementsAre("Button:up", "Button:click"));
}

// A press on a click-only widget inside a draggable panel: the drag goes to the panel, and the press that
// became a drag is released on the widget at once, with no click.
TEST_F(UiPointerTest, ADragTakenByAnAncestorEndsThePressOfTheClickWidget) {
    // The full recorders would take the press and the drag on the button itself. Afterwards
    // buttonRecorder points to a destroyed component and must not be read.
    engine.DestroyImmediate(buttonRecorder);
    engine.DestroyImmediate(panel->GetComponent<Recorder>());
    button->AddComponent<ClickOnly>()->trace = &trace;
    panel->AddComponent<DragOnly>()->trace = &trace;
    At(PointerAction::Kind::Down, 150, 150);
    EXPECT_THAT(trace, ElementsAre("Panel:init"));
    trace.clear();
    At(PointerAction::Kind::Move, 150, 200);
    // The release returns to the button, yet gives no click because the press already ended when
    // the drag began. Its 50 pixel jump back is delivered as the second drag before the end.
    At(PointerAction::Kind::Up, 150, 150);
    EXPECT_THAT(trace, ElementsAre("Panel:begin", "Panel:drag", "Panel:drag", "Panel:end"));
    trace.clear();
    input().Click({150, 150});
    // Both clicks are handled in one frame, and the second raises the click count to 2.
    input().Click({150, 150});
    Frame();
    EXPECT_THAT(trace, ElementsAre("Panel:init", "Button:click1", "Panel:init", "Button:click2"));
}

TEST_F(UiPointerTest, ScrollGoesToTheNearestScrollHandler) {
    // The scroll action carries its own position, so the pointer enters the objects there before
    // the scroll is delivered.
    input().Push({PointerAction::Kind::Scroll, {120, 120}, {0, -3}});
    Frame();
    EXPECT_THAT(trace, ElementsAre("Button:enter", "Panel:enter", "Button:scroll"));
    EXPECT_EQ(buttonRecorder->last.scrollDelta, glm::vec2(0, -3));
}

// A graphic in a group that is not interactable covers the button below but delivers nothing.
TEST_F(UiPointerTest, CoveredOrNotInteractableWidgetsGetNothing) {
    // Added to the canvas after the panel and spanning y 0..300, so it lies over the whole button.
    SceneObject* cover = ImageBox("Cover", canvasObject, 0, 0, 720, 300);
    cover->AddComponent<Recorder>()->trace = &trace;
    input().Click(UiSystem::ScreenCentre(*RectOf(button)));
    Frame();
    EXPECT_THAT(trace, ElementsAre("Cover:enter", "Cover:down", "Cover:init", "Cover:up", "Cover:click"));
    trace.clear();
    // The cover still stops the hit test, so the button stays unreachable. The only entry is the
    // exit that the cover gets for losing the pointer.
    cover->AddComponent<CanvasGroup>()->SetInteractable(false);
    input().Click({150, 150});
    Frame();
    EXPECT_THAT(trace, ElementsAre("Cover:exit"));
    trace.clear();
    // With raycasts no longer blocked, the hit passes through to the button below.
    cover->GetComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    input().Click({150, 150});
    Frame();
    EXPECT_THAT(trace,
                ElementsAre("Button:enter", "Panel:enter", "Button:down", "Button:init", "Button:up", "Button:click"));
}

// A scripted drag spreads its moves over unscaled game time, one per frame, and holds back what follows.
TEST_F(UiPointerTest, ATimedDragRunsOverFramesOfUnscaledTime) {
    // Game time stands still, so any progress of the drag must come from unscaled time.
    engine.SetTimeScale(0);
    input().Drag({150, 150}, {100, 0}, 0.3);
    input().Click({500, 500});
    Frame();
    // The first frame only presses. The 0.3 seconds then take three frames of 0.1, each moving a
    // third of the 100 pixels.
    EXPECT_THAT(trace, ElementsAre("Button:enter", "Panel:enter", "Button:down", "Button:init"));
    trace.clear();
    Frame();
    EXPECT_THAT(trace, ElementsAre("Button:begin", "Button:drag"));
    EXPECT_NEAR(buttonRecorder->last.position.x, 150 + 100 / 3.0f, 1e-3);
    trace.clear();
    Frame();
    EXPECT_THAT(trace, ElementsAre("Button:drag"));
    EXPECT_TRUE(input().Busy());
    trace.clear();
    Frame();
    // The last third brings the pointer to x = 250, still on the button, and releases it. Only
    // then does the held click run at (500, 500), and the panel gets no enter because it was
    // entered from the start.
    EXPECT_THAT(trace, ElementsAre("Button:drag", "Button:up", "Button:end", "Button:exit", "Panel:down", "Panel:init",
                                   "Panel:up", "Panel:click"));
    EXPECT_FALSE(input().Busy());
}

// A handler may destroy what the pointer is over, the object being pressed included.
TEST_F(UiPointerTest, AHandlerDestroyingThePressedObjectEndsCleanly) {
    class Destroyer : public Component, public IPointerDownHandler {
        LUMBERA_TYPE(Destroyer, Component)
    public:
        using Component::Component;
        // Destroys the object whose handler is still running, so the input code must not touch it
        // after the call returns.
        void OnPointerDown(PointerEventData&) override { GetEngine().DestroyImmediate(&GetSceneObject()); }
    };
    engine.DestroyImmediate(buttonRecorder);
    button->AddComponent<Destroyer>();
    At(PointerAction::Kind::Down, 150, 150);
    At(PointerAction::Kind::Move, 200, 200);
    At(PointerAction::Kind::Up, 200, 200);
    // The press went with the object: no up, no click, no drag on the panel below.
    EXPECT_THAT(trace, ElementsAre("Panel:enter"));
}

} // namespace
} // namespace lumbera::test
