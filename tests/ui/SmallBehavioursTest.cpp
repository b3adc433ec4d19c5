// Small UI behaviours: the cool-down button, the toggle switches, the world follower, the skeletal-animation
// scaler, the flip-book, the sorting-order setter, the pointer-event listener and the keyboard entry.
#include "core/GameMgr.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"
#include "script/binding/StackObject.h"
#include "support/CoreFixture.h"
#include "support/FakeScreenKeyboard.h"
#include "ui/EventTriggerListener.h"
#include "ui/ImageAnim.h"
#include "ui/NetTouchScreenKeyboard.h"
#include "ui/ScreenRatioInfo.h"
#include "ui/ShellUiComponents.h"
#include "ui/SortOrderSet.h"
#include "ui/ToggleSetActive.h"
#include "ui/UButton.h"
#include "ui/UIDragonBonesSet.h"
#include "ui/UIFollowWorldTransform.h"
#include "ui/UIToggleSwitchSp.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbera {
namespace {

// A 720 x 1280 screen with a screen-space canvas in screen pixels (its local origin at the screen's centre),
// the shell's components and script API (the game manager starts the script host), and the test's
// on-screen keyboard.
class SmallBehaviours : public test::CoreFixture {
protected:
    // KeyboardEntry runs script in its own constructor, so the script host must be up before this
    // one ends; that is why the frame runs here and not in the tests.
    SmallBehaviours() {
        RegisterUiComponents(engine.ComponentTypes());
        RegisterShellUiComponents(engine.ComponentTypes());
        engine.GetServices().screenKeyboard.Wire(keyboard);
        engine.Singleton<Screen>().SetSize(720, 1280);
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the script host and fits the canvas to the screen
    }
    // A rectangle of the canvas with its lower-left corner at (x, y) of the screen.
    SceneObject* Box(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
        // Anchors and pivot lie at the lower-left corner, so the anchored position is the offset
        // from the parent's lower-left corner and the size delta is the plain size. Box("Btn",
        // 100, 100, 200, 100) covers x 100 to 300 and y 100 to 200, with its centre at (200, 150).
        SceneObject* o = engine.CreateObject(name, parent ? parent : canvas);
        auto* r = o->AddComponent<RectTransform>();
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta({w, h});
        r->SetAnchoredPosition({x, y});
        return o;
    }
    void SetGlobal(const char* name, Object* o) {
        script::PushObject(State()->L(), o);
        lua_setglobal(State()->L(), name);
    }
    Sprite* MakeSprite(const std::string& name) {
        Texture* t = engine.CreateAsset<Texture>(name, 4, 4);
        return engine.CreateAsset<Sprite>(name, t, Rect{0, 0, 4, 4});
    }
    // Frames of dt seconds until the real clock reaches t.
    void RunTo(double t, double dt = 0.1) {
        while (engine.GetTime().realtimeSinceStartup + 1e-9 < t) engine.Step(dt);
    }

    test::FakeScreenKeyboard keyboard; // outlives the engine's frames: the fixture's engine goes first
    SceneObject* canvas = nullptr;
};

// The button is tried about every 0.3 s, which is too soon, while 0.6 s is long enough. The
// accepted tries are those at 0.6, 1.2, 1.8 and 2.5 s. A refused one leaves the running cool-down
// alone.
TEST_F(SmallBehaviours, CoolDownButtonTakesOneClickPerCoolDownOfRealTime) {
    SceneObject* o = Box("Btn", 100, 100, 200, 100);
    o->AddComponent<Image>();
    auto* button = o->AddComponent<UButton>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    engine.Step(0.02);
    // The game's time scale does not slow the cool-down.
    engine.SetTimeScale(0.1);

    // The rows run in order on one button, and clicks is the running total expected after the row,
    // not the increase. At a time scale of 0.1 a cool-down counted in game time would still refuse
    // the click at 0.6 s.
    struct Step {
        double at;
        bool submit;
        int clicks;
        const char* why;
    } steps[] = {
        {0.3, false, 0, "within the first cool-down after start"},
        {0.6, false, 1, "0.6 s after start"},
        {0.9, false, 1, "0.3 s after the accepted click"},
        {1.2, false, 2, "0.6 s after the accepted click"},
        {1.5, true, 2, "a submit shares the cool-down"},
        {1.8, false, 3, "the ignored submit did not restart it"},
        {2.5, true, 4, "a submit once the cool-down is over"},
    };
    for (const Step& s : steps) {
        RunTo(s.at);
        if (s.submit)
            button->OnSubmit();
        else
            PointerInput::Of(engine).Click({200, 150});
        // A frame of zero length lets the pointer click be handled without moving the clock away
        // from the row's time.
        engine.Step(0.0);
        EXPECT_EQ(clicks, s.clicks) << s.why;
    }

    // Scripts read and write the cool-down and click as the pointer does.
    SetGlobal("ub", button);
    Lua("ub.ClickCD = 5; cd = ub.ClickCD; ub:OnPointerClick()");
    EXPECT_EQ(Global("cd"), "5");
    EXPECT_EQ(clicks, 4) << "0.5 s after the last accepted click, inside the new cool-down";
    // The last accepted click was at about 2.5 s, so with a cool-down of 5 s the button opens
    // again at about 7.5 s.
    RunTo(8);
    Lua("ub:OnPointerClick()");
    EXPECT_EQ(clicks, 5);
}

TEST_F(SmallBehaviours, ToggleSwitchesShowTheirObjectsByTheToggleValue) {
    SceneObject* owner = Box("Owner", 0, 0, 10, 10);
    auto* setActive = owner->AddComponent<ToggleSetActive>();
    // The object is active when exactly one of invert and isOn is true. The last row finds the
    // owner inactive, so OnToggleChange also has to work on an object that is switched off.
    struct Case {
        bool invert, isOn, active;
    } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        setActive->InvertValue = c.invert;
        setActive->OnToggleChange(c.isOn);
        EXPECT_EQ(owner->ActiveSelf(), c.active) << "invert " << c.invert << ", on " << c.isOn;
    }

    // The switch shows its object while the toggle wired to it is off.
    SceneObject* toggleObject = Box("Toggle", 0, 100, 100, 100);
    toggleObject->AddComponent<Image>();
    auto* toggle = toggleObject->AddComponent<Toggle>();
    SceneObject* offSprite = Box("Off", 0, 0, 10, 10);
    auto* sw = toggleObject->AddComponent<UIToggleSwitchSp>();
    sw->onDisableSp = offSprite;
    toggle->OnValueChanged().AddListener([&](bool) { sw->switchSp(toggle); });
    engine.Step(0.02);
    // The toggle starts on, as one click leaves it off. The point (50, 150) is the centre of its
    // rectangle, clear of the small boxes in the screen's corner.
    PointerInput::Of(engine).Click({50, 150});
    engine.Step(0.02);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_TRUE(offSprite->ActiveSelf());
    PointerInput::Of(engine).Click({50, 150});
    engine.Step(0.02);
    EXPECT_FALSE(offSprite->ActiveSelf());
    sw->switchSp(nullptr); // no toggle: nothing changes
    EXPECT_FALSE(offSprite->ActiveSelf());
}

// An orthographic camera at the origin whose view is the screen's pixels: world (x, y) shows at screen
// (360 + x, 640 + y), which is (x, y) in the canvas's own space.
class Follower : public SmallBehaviours {
protected:
    // The orthographic size is half the height of the view, so 640 makes 1280 world units fill
    // 1280 pixels. One unit is one pixel, and expected label positions follow directly from world
    // coordinates.
    Follower() {
        SceneObject* camObject = engine.CreateObject("Main Camera");
        cam = camObject->AddComponent<Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(640);
        fish = engine.CreateObject("Fish");
        fish->GetTransform().SetPosition({10, 20, 5});
        label = Box("Label", 0, 0, 80, 20);
        engine.Step(0.02);
    }
    glm::vec3 LabelAt() const { return label->GetTransform().LocalPosition(); }

    Camera* cam = nullptr;
    SceneObject* fish = nullptr;
    SceneObject* label = nullptr;
};

TEST_F(Follower, TheLabelTracksAMovingWorldObjectAndStaysWhenItIsGone) {
    SetGlobal("cam", cam);
    SetGlobal("fish", fish);
    SetGlobal("label", label);
    // The fish stands at (10, 20). The offset (0, 5, 0) lifts the followed point to (10, 25) and
    // the Vector2 (1, -1) moves the result to (11, 24). No frame runs before the label is read, so
    // Init itself has to place it.
    Lua("f = UIFollowWorldTransform.Get(label) "
        "f:Init(cam, fish.transform, Vector3.New(0, 5, 0), Vector2.New(1, -1)) "
        "same = UIFollowWorldTransform.Get(label) == f");
    EXPECT_EQ(Global("same"), "true") << "Get finds the follower it added";
    EXPECT_EQ(LabelAt(), glm::vec3(11, 24, 0)) << "placed at once";

    // The two offsets add up to (+1, +4). One frame must be enough for the label to catch up, and
    // the depth of 40 in the second point must not show in the label's position.
    const glm::vec3 path[] = {{100, -50, 0}, {-200, 300, 40}, {0, 0, 0}};
    for (const glm::vec3& p : path) {
        fish->GetTransform().SetPosition(p);
        engine.Step(0.02);
        EXPECT_LT(glm::distance(LabelAt(), glm::vec3(p.x + 1, p.y + 4, 0)), 1e-3f) << p.x << "," << p.y;
    }
    fish->GetTransform().SetPosition({50, 60, 0});
    engine.Step(0.02);
    // The label has reached (51, 64) by now. Two frames follow so that the follower meets a
    // missing target whichever frame the object finally leaves in.
    engine.Destroy(fish);
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_LT(glm::distance(LabelAt(), glm::vec3(51, 64, 0)), 1e-3f) << "stays where it was";
}

TEST_F(Follower, AnElementOutsideAUiRectangleRemovesTheFollowerAndPlacesNothing) {
    SceneObject* plain = engine.CreateObject("Plain");
    SceneObject* inPlain = engine.CreateObject("Child", plain);
    SceneObject* root = engine.CreateObject("Root");
    // The two elements lack a UI rectangle above them in different ways: one has a parent with a
    // plain transform, the other has no parent.
    for (SceneObject* element : {inPlain, root}) {
        element->GetTransform().SetLocalPosition({7, 8, 9});
        // Use this reference for Init alone: the component removes itself from the element and is
        // gone after the next frame.
        auto& follower = UIFollowWorldTransform::Get(*element);
        follower.Init(cam, &fish->GetTransform(), {}, {});
        engine.Step(0.02);
        EXPECT_EQ(element->GetComponent<UIFollowWorldTransform>(), nullptr) << element->Name();
        EXPECT_EQ(element->GetTransform().LocalPosition(), glm::vec3(7, 8, 9)) << element->Name();
    }
}

TEST_F(SmallBehaviours, DragonBonesScaleFollowsTheCanvasAndTheScreenRatio) {
    // A copy made from a set-up original, as a template gives its settings before the component starts.
    auto WithSizeRatio = [&](float sizeRatio) {
        SceneObject* original = engine.CreateObject("Bones");
        original->AddComponent<UIDragonBonesSet>()->SizeRatio = sizeRatio;
        // Undoes any scale the component gave the original when it was added, so that the copy
        // starts from 1. The zero case below relies on it, because there the copy keeps what it
        // was given.
        original->GetTransform().SetLocalScale({1, 1, 1});
        SceneObject* copy = engine.Instantiate(*original);
        engine.DestroyImmediate(original);
        return copy;
    };
    // First row: 1440 * 0.56 = 806.4, and over 12.84 that is 62.80. Second row: 720 / 12.84 =
    // 56.07. In the third, 1285.7 * 0.56 is 719.99, nearly the width of 720, so both rules give
    // about 72 and the scale does not jump at 0.56.
    struct Case {
        float ratio, canvasW, canvasH, sizeRatio, scale;
    } cases[] = {
        {0.5f, 720, 1440, 12.84f, 1440 * 0.56f / 12.84f}, // narrower than 0.56: by the height
        {0.75f, 720, 960, 12.84f, 720 / 12.84f},          // wider: by the width
        {0.56f, 720, 1285.7f, 10, 1285.7f * 0.56f / 10},  // equal: by the height
    };
    for (const Case& c : cases) {
        // The values must be set before the copy is made. No frame runs before its scale is read,
        // so the component has to apply them while it is being instantiated.
        ScreenRatioInfo& info = ScreenRatioInfo::Of(engine);
        info.ScreenRatio = c.ratio;
        info.CanvasRealWidth = c.canvasW;
        info.CanvasRealHeight = c.canvasH;
        SceneObject* o = WithSizeRatio(c.sizeRatio);
        const glm::vec3 s = o->GetTransform().LocalScale();
        EXPECT_NEAR(s.x, c.scale, 1e-3) << c.ratio;
        EXPECT_NEAR(s.y, c.scale, 1e-3) << c.ratio;
        EXPECT_EQ(s.z, 1.0f);
    }
    EXPECT_NEAR(1440 * 0.56f / 12.84f, 62.80f, 0.01f);

    // A zero size ratio leaves the scale alone and says so.
    SceneObject* o = WithSizeRatio(0);
    EXPECT_EQ(o->GetTransform().LocalScale(), glm::vec3(1, 1, 1));
    EXPECT_TRUE(log.Contains("SizeRatio 0"));
}

// The first frame changes nothing, even at 0.35 s. After it one frame of 0.06 s is too short and
// two are enough, hence two dashes and then f1. The index moves on before a sprite is shown, so f1
// comes first and f0 appears after the wrap from f2.
TEST_F(SmallBehaviours, FlipBookShowsTheNextSpriteEachIntervalOfGameTimeAndLoops) {
    std::vector<Sprite*> sprites = {MakeSprite("f0"), MakeSprite("f1"), MakeSprite("f2")};
    // The name of the sprite shown after each of `frames` frames of dt seconds.
    auto run = [&](const std::vector<Sprite*>& list, double dt, int frames, Sprite* first = nullptr) {
        SceneObject* o = Box("Anim", 0, 0, 10, 10);
        auto* image = o->AddComponent<Image>();
        image->SetSprite(first);
        auto* anim = o->AddComponent<ImageAnim>();
        for (Sprite* s : list) anim->sprites.emplace_back(s);
        std::string shown;
        for (int i = 0; i < frames; ++i) {
            engine.Step(dt);
            shown += (image->GetSprite() ? image->GetSprite()->Name() : std::string("-")) + " ";
        }
        engine.DestroyImmediate(o);
        return shown;
    };
    // A change every second frame of 0.06 s: frames 1, 2, 0, 1, ...
    EXPECT_EQ(run(sprites, 0.06, 9), "- - f1 f1 f2 f2 f0 f0 f1 ");
    // A long frame changes it once only.
    EXPECT_EQ(run(sprites, 0.35, 4), "- f1 f2 f0 ");
    // With one sprite the next index wraps to the same sprite, which appears at the first change
    // and stays.
    EXPECT_EQ(run({sprites[2]}, 0.06, 5), "- - f2 f2 f2 ");
    EXPECT_EQ(run({}, 0.06, 5, sprites[0]), "f0 f0 f0 f0 f0 ") << "an empty list shows nothing new";
    // This run comes last because the time scale stays at 0 for the rest of the test.
    engine.SetTimeScale(0);
    EXPECT_EQ(run(sprites, 0.06, 5), "- - - - - ") << "game time stands still";
}

TEST_F(SmallBehaviours, SortOrderSetGivesTheRendererItsOrder) {
    SceneObject* mesh = engine.CreateObject("Mesh");
    auto* meshRenderer = mesh->AddComponent<MeshRenderer>();
    SceneObject* sprite = engine.CreateObject("Sprite");
    auto* spriteRenderer = sprite->AddComponent<SpriteRenderer>();
    SceneObject* none = engine.CreateObject("None");
    // The third object has no renderer and no expectation of its own; it is there to show that Set
    // copes without one.
    for (SceneObject* o : {mesh, sprite, none}) {
        auto* set = o->AddComponent<SortOrderSet>();
        set->Order = 7;
        set->Set();
    }
    EXPECT_EQ(meshRenderer->SortingOrder(), 7);
    EXPECT_EQ(spriteRenderer->SortingOrder(), 7);
    SetGlobal("sorter", sprite->GetComponent<SortOrderSet>());
    Lua("sorter.Order = -3 sorter:Set()");
    EXPECT_EQ(spriteRenderer->SortingOrder(), -3);
}

// The script callbacks append to the events table, and seen() returns the names joined and empties
// it, so a check covers what came since the last one. The pointer stays over the box after the
// first click, which is why the drag starts with onDown and not onEnter.
TEST_F(SmallBehaviours, EventListenerForwardsThePointerEventsToTheCallbacksSet) {
    SceneObject* o = Box("Hot", 100, 100, 200, 200);
    o->AddComponent<Image>();
    SetGlobal("hot", o);
    Lua(R"(
        events = {}
        l = EventTriggerListener.Get(hot)
        same = EventTriggerListener.Get(hot) == l
        function rec(name) return function(d) events[#events + 1] = name end end
        for _, name in ipairs({"onDown", "onEnter", "onExit", "onUp", "onDrag", "onBeginDrag", "onEndDrag"}) do
            l[name] = rec(name)
        end
        l.onClick = function(d) events[#events + 1] = "onClick@" .. d.position.x .. "," .. d.position.y end
        l.onClick = l.onClick + EventTriggerListener_onClick(rec("again"))
        function seen() local s = table.concat(events, " ") events = {} return s end
    )");
    EXPECT_EQ(Global("same"), "true");
    PointerInput::Of(engine).Click({150, 160});
    engine.Step(0.02);
    Lua("got = seen()");
    EXPECT_EQ(Global("got"), "onEnter onDown onUp onClick@150,160 again");

    // The drag goes from x 150 to 210, inside the box, and five frames of 0.02 s outlast its 0.06
    // s. The number of onDrag events is left open, so the checks look at how the sequence begins
    // and at the order of its end.
    PointerInput::Of(engine).Drag({150, 150}, {60, 0}, 0.06);
    for (int i = 0; i < 5; ++i) engine.Step(0.02);
    Lua("got = seen()");
    EXPECT_EQ(Global("got").value_or("").rfind("onDown onBeginDrag onDrag", 0), 0u) << *Global("got");
    EXPECT_NE(Global("got")->find("onUp onEndDrag"), std::string::npos) << *Global("got");
    EXPECT_EQ(Global("got")->find("onClick"), std::string::npos) << "a drag is no click";

    // A callback set back to nil does nothing; a failing one is reported and the frame goes on.
    Lua("l.onDown = nil l.onEnter = nil l.onExit = nil l.onUp = nil "
        "l.onClick = function() error('bad click') end");
    PointerInput::Of(engine).Click({400, 400}); // outside: leaves
    PointerInput::Of(engine).Click({150, 150});
    engine.Step(0.02);
    Lua("got = seen()");
    // The down, enter, exit and up callbacks are nil and onClick raises before it records
    // anything, so the table stays empty.
    EXPECT_EQ(Global("got"), "");
    EXPECT_TRUE(log.Contains("bad click"));

    // A plain function set to a callback combines with values of that callback's own type.
    EXPECT_EQ(ErrorOf("l.onDown = rec('down') l.onDown = l.onDown + EventTriggerListener_onDown(rec('down2')) "
                      "up2 = rec('up2') l.onUp = EventTriggerListener_onUp(rec('up')) + up2 l.onUp = l.onUp - up2"),
              "");
    EXPECT_NE(ErrorOf("l.onDrag = rec('drag') l.onDrag = l.onDrag + EventTriggerListener_onClick(rec('x'))"), "")
        << "types of other callbacks do not combine";
    Lua("l.onClick = nil");
    PointerInput::Of(engine).Click({150, 150});
    engine.Step(0.02);
    Lua("got = seen()");
    // The function up2 was added to onUp and taken off again. It is kept in a global because rec
    // makes a new function per call, and a second rec('up2') would not be the one to remove.
    EXPECT_EQ(Global("got"), "down down2 up");

    // Selection moments reach their callbacks with the selected object.
    Lua("l.onSelect = function(d) events[#events + 1] = 'select:' .. d.selectedObject.name end");
    EventTriggerListener* listener = o->GetComponent<EventTriggerListener>();
    listener->OnSelect({o});
    listener->OnUpdateSelected({o}); // not set: nothing
    Lua("got = seen()");
    EXPECT_EQ(Global("got"), "select:Hot");
}

class KeyboardEntry : public SmallBehaviours {
protected:
    KeyboardEntry() {
        SceneObject* o = Box("Entry", 0, 0, 200, 40);
        label = o->AddComponent<Text>();
        entry = o->AddComponent<NetTouchScreenKeyboard>();
        entry->txtTitle = label;
        SetGlobal("entry", entry);
        // The brackets make an empty confirmed text visible: it is recorded as [], while no call
        // leaves the table empty.
        Lua("results = {} entry.results = function(t) results[#results + 1] = '[' .. t .. ']' end");
    }
    std::string Results() {
        Lua("got = table.concat(results, '') results = {}");
        return Global("got").value_or("");
    }
    Text* label = nullptr;
    NetTouchScreenKeyboard* entry = nullptr;
};

TEST_F(KeyboardEntry, ConfirmedTextIsCutToTheLengthAndTheLimitAndKeepsTheLimit) {
    // The text is cut to the smaller of size and length: 4 and 6 turn abcdefgh into abcd. A length
    // of 0 sets no bound, but a size of 0 leaves nothing. In UTF-8 é takes two bytes, so a cut at
    // 6 bytes would lose the space that "héllo " keeps.
    struct Case {
        int size, length;
        const char* typed;
        const char* label;
    } cases[] = {
        {20, 6, "abcdefgh", "abcdef"},
        {20, 6, "", ""},
        {20, 10, "ab", "ab"},
        {4, 6, "abcdefgh", "abcd"},
        {20, 0, "abcdefgh", "abcdefgh"},  // no length: only the limit
        {20, 6, "héllo wörld", "héllo "}, // characters, not bytes
        {0, 6, "abc", ""},
    };
    for (const Case& c : cases) {
        entry->size = c.size;
        Lua(std::string("entry:OnKeyboard('Name', 'start', ") + std::to_string(c.length) + ", true)");
        ASSERT_TRUE(keyboard.Showing());
        EXPECT_EQ(keyboard.requests.back().text, "start");
        EXPECT_EQ(keyboard.requests.back().title, "Name");
        // The keyboard gets the length as given, 0 included. The size limit is applied later, to
        // the confirmed text.
        EXPECT_EQ(keyboard.requests.back().characterLimit, c.length);
        engine.Step(0.02);
        EXPECT_EQ(Results(), "") << "still typing";
        keyboard.Finish(c.typed);
        engine.Step(0.02);
        EXPECT_EQ(label->GetText(), c.label) << c.typed;
        EXPECT_EQ(Results(), std::string("[") + c.label + "]") << c.typed;
        EXPECT_EQ(entry->size, c.size) << "a short entry leaves the limit as it was";
        EXPECT_FALSE(entry->HasKeyboard());
        EXPECT_FALSE(keyboard.Showing());
    }
}

TEST_F(KeyboardEntry, DismissedMissingOrUnlabelledEntriesChangeNothing) {
    label->SetText("old");
    entry->OnKeyboard("T", "", 6, false);
    // Dismissing differs from confirming an empty text, which would clear the label and record [].
    keyboard.Dismiss();
    engine.Step(0.02);
    EXPECT_FALSE(entry->HasKeyboard());
    EXPECT_EQ(label->GetText(), "old");
    EXPECT_EQ(Results(), "");

    // A later entry replaces one still open; the first one is closed.
    entry->OnKeyboard("T", "", 6, false);
    const int closedBefore = keyboard.closed;
    entry->OnKeyboard("T2", "x", 6, false);
    EXPECT_EQ(keyboard.closed, closedBefore + 1);
    keyboard.Finish("second");
    engine.Step(0.02);
    EXPECT_EQ(label->GetText(), "second");
    EXPECT_EQ(Results(), "[second]");

    // Without its label the confirmed entry waits.
    entry->txtTitle = nullptr;
    entry->OnKeyboard("T", "", 6, false);
    keyboard.Finish("lost");
    engine.Step(0.02);
    EXPECT_TRUE(entry->HasKeyboard());
    EXPECT_EQ(Results(), "");

    // A keyboard that cannot show says why.
    keyboard.refuse = "no keyboard on this device";
    // This also gives up the entry left waiting above: after a refused request neither the old
    // keyboard nor a new one is held.
    entry->OnKeyboard("T", "", 6, false);
    EXPECT_FALSE(entry->HasKeyboard());
    EXPECT_TRUE(log.Contains("opened no keyboard: no keyboard on this device"));
    engine.GetServices().screenKeyboard.Unwire();
    entry->OnKeyboard("T", "", 6, false);
    EXPECT_TRUE(log.Contains("No on-screen keyboard is wired"));
}

} // namespace
} // namespace lumbera
