/*
 * Feeds made-up window events to WindowInput and checks what comes out: pointer actions in screen
 * pixels, typed text, edits to a screen keyboard entry, a new screen size or a request to quit.
 * The fixture shows a 720 x 1280 screen in a 360 x 640 window, so one window pixel covers two
 * screen pixels each way. Most tests hand events over directly through Handle. The scroll view
 * test instead installs a WindowInput of its own as the engine's pointer source and lets engine
 * frames fetch the events.
 */
#include "app/WindowInput.h"
#include "app/ShellComponents.h"
#include "backends/DesktopScreenKeyboard.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextInput.h"
#include "ui/ScreenRatioInfo.h"
#include "ui/UiRoot.h"
#include "ui/WindowMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>

using namespace lumbera;

namespace {

// The wheel amount, the text and the edit key keep their defaults; a test that needs them sets
// them afterwards.
WindowEvent Event(WindowEvent::Kind kind, int x = 0, int y = 0) {
    WindowEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// A 720 x 1280 screen with the UI root, shown in a window at half size.
class WindowInputTest : public ::testing::Test {
protected:
    WindowInputTest() {
        RegisterShellComponents(engine.ComponentTypes());
        // Sized before the UI root is made, so that the root is built for the 720 x 1280 screen
        // the tests reckon with.
        engine.Singleton<Screen>().SetSize(720, 1280);
        EnsureUiRoot(engine);
    }
    // Gathers the pointer actions of all the events in order. Events with another effect, such as
    // typing or closing, are sent for that effect and their result is ignored.
    std::vector<PointerAction> Handle(std::initializer_list<WindowEvent> events) {
        std::vector<PointerAction> out;
        for (const WindowEvent& e : events) input.Handle(e, out);
        return out;
    }

    // The engine comes first because the two members below are built from it; being destroyed in
    // reverse order, they also go before it.
    Engine engine;
    LogCapture log{engine.GetLog()};
    // The empty last argument is the function that would fetch window events; Handle passes them
    // in by hand, so none is needed.
    WindowInput input{engine, {360, 640}, 0.5, {}};
};

TEST(WindowSizes, FollowTheScreenAndTheScaleRoundedAndAtLeastOnePixel) {
    struct Case {
        ScreenSize screen;
        double scale;
        WindowSize window;
    } cases[] = {
        {{720, 1280}, 1, {720, 1280}},
        {{720, 1280}, 0.5, {360, 640}},
        {{721, 1281}, 0.5, {361, 641}},
        {{720, 1280}, 1e-9, {1, 1}},
        {{16384, 16384}, 1e300, {INT_MAX, INT_MAX}},
    };
    // The odd screen gives 360.5 x 640.5, and halves round up to 361 x 641. The tiny scale would
    // round to nothing and is held at one pixel, and the huge one stops at INT_MAX instead of
    // overflowing an int.
    for (const Case& c : cases) {
        const WindowSize w = WindowSizeFor(c.screen, c.scale);
        EXPECT_EQ(w.width, c.window.width) << c.scale;
        EXPECT_EQ(w.height, c.window.height) << c.scale;
    }
    // The way back divides by the scale: 361 / 0.5 = 722. The rounding is not undone, so a 721
    // wide screen comes back one pixel wider.
    const ScreenSize back = ScreenSizeFor({361, 641}, 0.5);
    EXPECT_EQ(back.width, 722);
    EXPECT_EQ(back.height, 1282);
}

TEST_F(WindowInputTest, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
    struct Case {
        int x, y;
        float sx, sy;
    } cases[] = {
        {0, 0, 1, 1279},      // top-left window pixel: the screen's top-left, y up
        {359, 639, 719, 1},   // bottom-right
        {180, 540, 361, 199}, // the middle of the screen's lower part
    };
    // A window pixel stands for its centre, hence the odd numbers: x is (180 + 0.5) / 0.5 = 361,
    // and y is counted from the bottom, 1280 - (540 + 0.5) / 0.5 = 199.
    for (const Case& c : cases) {
        const glm::vec2 p = input.ToScreen(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.sx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.sy) << c.x << "," << c.y;
    }
}

TEST_F(WindowInputTest, TheLeftButtonIsTheTouchAndTheWheelScrollsWhereThePointerIs) {
    using Kind = WindowEvent::Kind;
    // The wheel event has no position of its own here (x and y stay 0), so the scroll must take
    // the place of the last motion, (190, 530), which is (381, 219) on the screen.
    WindowEvent wheel = Event(Kind::Wheel);
    wheel.wheelY = 2;
    const auto actions = Handle({Event(Kind::Motion, 10, 10), Event(Kind::ButtonDown, 180, 540),
                                 Event(Kind::Motion, 190, 530), Event(Kind::ButtonUp, 190, 530), wheel});
    struct Expected {
        PointerAction::Kind kind;
        glm::vec2 at;
    } expected[] = {{PointerAction::Kind::Move, {21, 1259}},
                    {PointerAction::Kind::Down, {361, 199}},
                    {PointerAction::Kind::Move, {381, 219}},
                    {PointerAction::Kind::Up, {381, 219}},
                    {PointerAction::Kind::Scroll, {381, 219}}};
    ASSERT_EQ(actions.size(), std::size(expected));
    for (size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i].kind, expected[i].kind) << i;
        EXPECT_EQ(actions[i].position, expected[i].at) << i;
        EXPECT_EQ(actions[i].pointerId, 0) << i;
    }
    EXPECT_EQ(actions[4].scroll, glm::vec2(0, 2));
}

TEST_F(WindowInputTest, TypedTextGoesToTheTextReceiver) {
    std::string typed;
    WindowEvent text = Event(WindowEvent::Kind::Text);
    text.text = "你好";
    Handle({text}); // nothing takes it yet: dropped
    TextInput::Of(engine).SetReceiver([&](const std::string& t) { typed += t; });
    text.text = "a";
    Handle({text});
    text.text = "é";
    Handle({text});
    // The first text is missing: it was not kept for a receiver that came later.
    EXPECT_EQ(typed, "aé");
}

WindowEvent Key(WindowEvent::EditKey key) {
    WindowEvent e = Event(WindowEvent::Kind::Key);
    e.key = key;
    return e;
}

TEST_F(WindowInputTest, AnOpenScreenKeyboardEntryTakesTheTypingAndTheEditKeys) {
    DesktopScreenKeyboard keyboard;
    input.SetScreenKeyboard(&keyboard);
    std::string typed;
    TextInput::Of(engine).SetReceiver([&](const std::string& t) { typed += t; });
    WindowEvent text = Event(WindowEvent::Kind::Text);
    text.text = "x";
    Handle({text, Key(WindowEvent::EditKey::Return)}); // no entry: the text receiver's, and Return does nothing
    EXPECT_EQ(typed, "x");

    std::string why;
    // The entry starts with "ab" and may hold 4 characters.
    const uint64_t entry = keyboard.Open({"Name", "ab", 4}, why);
    text.text = "cé";
    // Step by step: "ab" and "cé" make "abcé", which is 4 characters although é takes two bytes.
    // Backspace leaves "abc", and of the second "cé" only the c still fits.
    Handle({text, Key(WindowEvent::EditKey::Backspace), text});
    EXPECT_EQ(keyboard.Text(entry), "abcc") << "Backspace takes a whole character; the limit keeps 4";
    EXPECT_EQ(typed, "x");
    Handle({Key(WindowEvent::EditKey::Return)});
    EXPECT_EQ(keyboard.Status(entry), ScreenKeyboardStatus::Done);
    // With the entry done, typing goes to the text receiver again, which is why "cé" turns up in
    // typed.
    Handle({text}); // a finished entry takes no more
    EXPECT_EQ(keyboard.Text(entry), "abcc");
    EXPECT_EQ(typed, "xcé");

    const uint64_t next = keyboard.Open({"", "", 0}, why);
    EXPECT_EQ(keyboard.Status(entry), ScreenKeyboardStatus::Closed) << "replaced";
    Handle({Key(WindowEvent::EditKey::Escape)});
    EXPECT_EQ(keyboard.Status(next), ScreenKeyboardStatus::Canceled);
}

TEST_F(WindowInputTest, ResizingResizesTheScreenAndTheCanvasAndTheScreenRatioFollow) {
    WindowMgr::Instance(engine).SetScreenRatio(false);
    // The height before the resize, so that the 540 below is known to come from the event.
    ASSERT_FLOAT_EQ(ScreenRatioInfo::Of(engine).CanvasRealHeight, 1280);
    const auto& canvas = static_cast<const RectTransform&>(engine.FindByName("Canvas")->GetTransform());

    // A wide window: the canvas keeps matching the width and gets shorter.
    Handle({Event(WindowEvent::Kind::Resized, 400, 300)});
    // The window size divided by the scale of 0.5: 400 x 300 becomes 800 x 600.
    EXPECT_EQ(engine.Singleton<Screen>().Width(), 800);
    EXPECT_EQ(engine.Singleton<Screen>().Height(), 600);
    EXPECT_FLOAT_EQ(canvas.GetRect().width, 720);
    // The canvas stays 720 wide, so its height is 600 * 720 / 800 = 540.
    EXPECT_FLOAT_EQ(canvas.GetRect().height, 540);
    EXPECT_FLOAT_EQ(ScreenRatioInfo::Of(engine).CanvasRealHeight, 540);
    EXPECT_TRUE(log.Contains("Canvas.height:540,Canvas.width:720"));
    // The pointer maps onto the new window.
    EXPECT_EQ(input.ToScreen(399, 0), glm::vec2(799, 599));

    // A minimised window (no size) keeps the screen.
    Handle({Event(WindowEvent::Kind::Resized, 0, 0)});
    EXPECT_EQ(engine.Singleton<Screen>().Width(), 800);
    EXPECT_EQ(engine.Singleton<Screen>().Height(), 600);
}

TEST_F(WindowInputTest, ClosingTheWindowAsksTheEngineToQuit) {
    EXPECT_FALSE(engine.QuitRequested());
    Handle({Event(WindowEvent::Kind::Close)});
    // Closing only asks: the engine is not stepped here, and the exit code is that of a normal
    // end.
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(engine.ExitCode(), 0);
}

// Through the engine's pointer input: a 200 x 200 scroll view in the middle of the screen over a 200 x 1000
// content anchored at its top, dragged and wheeled with the window's mouse.
TEST_F(WindowInputTest, TheMouseDragsAndWheelsAScrollView) {
    SceneObject* view = engine.CreateObject("Scroll", engine.FindByName("Canvas"));
    auto* viewRect = view->AddComponent<RectTransform>();
    viewRect->SetSizeDelta({200, 200});
    view->AddComponent<Image>(); // what the pointer hits
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* contentObject = engine.CreateObject("Content", view);
    auto* content = contentObject->AddComponent<RectTransform>();
    content->SetSizeDelta({200, 1000});
    // Anchors and pivot at the top edge make an anchored y of 0 the top of the list, and y grows
    // as the content moves up.
    content->SetAnchorMin({0.5f, 1});
    content->SetAnchorMax({0.5f, 1});
    content->SetPivot({0.5f, 1});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    // Without inertia the content stays where the drag leaves it, so the distances below are
    // exact.
    scroll->SetInertia(false);
    scroll->SetScrollSensitivity(20);

    std::deque<std::vector<WindowEvent>> frames;
    PointerInput::Of(engine).SetSource(
        std::make_unique<WindowInput>(engine, WindowSize{360, 640}, 0.5, [&](std::vector<WindowEvent>& out) {
            // Called for the events of a frame; with nothing queued it leaves the list as it was.
            if (frames.empty()) return;
            out = frames.front();
            frames.pop_front();
        }));
    // Queues the events of one frame, then runs that frame, so a press, its moves and the release
    // fall into separate frames.
    auto step = [&](std::vector<WindowEvent> events) {
        frames.push_back(std::move(events));
        engine.Step(1.0 / 30);
    };
    using Kind = WindowEvent::Kind;
    step({});
    ASSERT_FLOAT_EQ(content->AnchoredPosition().y, 0);
    // The window's y runs down: moving the mouse up the window drags the content up the screen.
    step({Event(Kind::Motion, 180, 320), Event(Kind::ButtonDown, 180, 320)});
    // 20 window pixels are 40 screen pixels, which the drag threshold uses up. The next move, 30
    // window pixels, is the 60 that the content follows.
    step({Event(Kind::Motion, 180, 300)});
    step({Event(Kind::Motion, 180, 270)});
    step({Event(Kind::ButtonUp, 180, 270)});
    // 100 screen pixels up, less the 40 before the drag passed its threshold and began.
    EXPECT_NEAR(content->AnchoredPosition().y, 60, 1e-3);

    // The wheel turned towards the user scrolls on down the list: the content goes further up.
    WindowEvent wheel = Event(Kind::Wheel);
    // One notch at the sensitivity of 20 moves the content from 60 to 80.
    wheel.wheelY = -1;
    step({wheel});
    EXPECT_NEAR(content->AnchoredPosition().y, 80, 1e-3);
}

} // namespace
