/*
 * Registers Lua click handlers on a window's buttons, presses the buttons from C++ and compares
 * the events the handlers recorded, in order, with an expected list. The fixture opens one window
 * whose script leaves its parts in Lua globals, and the tests' Lua snippets work on those globals.
 * A table of cases covers handlers that change the registrations while a click is being delivered.
 * The last tests leave clicks aside and look up the sprites a window holds, by name and by index.
 */
#include "UiFixture.h"

#include "engine/assets/Sprite.h"
#include "engine/scene/TreeBuilder.h"
#include "engine/ui/Button.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

// The window table keeps the window in `win`; handlers are written per test.
const char* kClickWin = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self, ui, go) win = ui; winTable = self; button = go.transform:Find("Button").gameObject
  other = go.transform:Find("Other").gameObject end
return M
)";

// `ui` in C++ and `win` in Lua are the same window after SetUp. They part when a test opens a
// second window, because its Awake overwrites the globals while `ui` stays on the first.
class ClickCalls : public UiFixture {
protected:
    void SetUp() override {
        Script("UI/ClickWin.lua", kClickWin);
        WindowBundle("UI/ClickWin", WindowJson("ClickWin", "ClickWin"));
        Boot();
        ui = Windows().CreateUIByName("ClickWin", false);
        ASSERT_NE(ui, nullptr);
        engine.Step(0.02);
        // Drops whatever opening the window recorded, so Events() holds only what the test itself
        // causes.
        ClearEvents();
    }
    // Looks below the first window, `ui`, whatever the Lua globals point to by then. The name must
    // exist there and carry a Button, since neither result is checked for null.
    Button* ButtonNamed(const char* name) { return ui->GetSceneObject().Find(name)->GetComponent<Button>(); }
    // Presses the button component directly, with no pointer position or hit test in between.
    void Click(const char* name = "Button") { ButtonNamed(name)->Press(); }

    UIMonoBehaviour* ui = nullptr;
};

// A handler registered with a table is called with that table first and the button's object
// second; one registered without gets the object alone. That is why `a` takes two parameters and
// `b` one.
TEST_F(ClickCalls, HandlersGetTheirTableThenTheButtonInRegistrationOrder) {
    Lua(R"(
        function a(self, go) rec("a:" .. tostring(self == winTable) .. ":" .. go.name) end
        function b(go) rec("b:" .. go.name) end
        win:AddClickCall_L(button, a, winTable)
        win:AddClickCall_L(button, b)
    )");
    Click();
    EXPECT_EQ(Events(), "a:true:Button,b:Button");
}

// A function is registered once per button. Adding `a` again swaps its table from "first" to
// "last" but leaves it ahead of `b`, so the click gives "a:last,b" and the count stays 2, not 3.
TEST_F(ClickCalls, SameFunctionTwiceRunsOnceWithTheLastTableInItsPlace) {
    Lua(R"(
        function a(self, go) rec("a:" .. self.tag) end
        function b(go) rec("b") end
        win:AddClickCall_L(button, a, { tag = "first" })
        win:AddClickCall_L(button, b)
        win:AddClickCall_L(button, a, { tag = "last" })
    )");
    Click();
    EXPECT_EQ(Events(), "a:last,b");
    EXPECT_EQ(ui->ClickCallCount(&ButtonNamed("Button")->GetSceneObject()), 2u);
}

// Re-entrancy: what a handler does to the registrations during a click.
struct ReentrantCase {
    // Also becomes the suffix of the test's name, so it must be unique among the cases and consist
    // of letters, digits or underscores.
    const char* name;
    const char* handlers; // Lua registering a, b, c on `button`
    const char* firstClick;
    // Only what the second click records, since the events are cleared between the two.
    const char* secondClick;
};

class ClickReentrancy : public ClickCalls, public ::testing::WithParamInterface<ReentrantCase> {};

// A click works through the handlers registered when it began, but skips those removed meanwhile.
// In RemovesALaterOne `a` removes `b`, so the click gives "a,c": `b` is gone at once and `c` keeps
// its turn. A handler added during the click waits for the next one.
TEST_P(ClickReentrancy, SnapshotRules) {
    Lua(GetParam().handlers);
    Click();
    EXPECT_EQ(Events(), GetParam().firstClick);
    ClearEvents();
    // The second click shows what the first left registered. No frame is stepped in between, so in
    // ClosesItsWindow the handlers still answer with "a,b", and the repeated DoClose records no
    // second close event.
    Click();
    EXPECT_EQ(Events(), GetParam().secondClick);
}

// In RemovesAllThenRegistersAgain `b` was due in the running click, yet removing and adding it
// again counts as a new registration: it runs from the next click only. In
// AddsOneThatRunsFromTheNextClick the second click adds `b` once more, which does not make it run
// twice. The anonymous handler drops its registration and forces a garbage collection while it
// runs, so the running function has to stay alive until it has recorded "still".
INSTANTIATE_TEST_SUITE_P(Cases, ClickReentrancy,
                         ::testing::Values(ReentrantCase{"RemovesItself", R"(
            function a(go) rec("a"); win:RemoveClickCall_L(button, a) end
            function b(go) rec("b") end
            win:AddClickCall_L(button, a); win:AddClickCall_L(button, b))",
                                                         "a,b", "b"},
                                           ReentrantCase{"RemovesALaterOne", R"(
            function a(go) rec("a"); win:RemoveClickCall_L(button, b) end
            function b(go) rec("b") end
            function c(go) rec("c") end
            win:AddClickCall_L(button, a); win:AddClickCall_L(button, b); win:AddClickCall_L(button, c))",
                                                         "a,c", "a,c"},
                                           ReentrantCase{"AddsOneThatRunsFromTheNextClick", R"(
            function a(go) rec("a"); win:AddClickCall_L(button, b) end
            function b(go) rec("b") end
            win:AddClickCall_L(button, a))",
                                                         "a", "a,b"},
                                           ReentrantCase{"RemovesAllOfTheButton", R"(
            function a(go) rec("a"); win:RemoveClickCallAll_L(button) end
            function b(go) rec("b") end
            win:AddClickCall_L(button, a); win:AddClickCall_L(button, b))",
                                                         "a", ""},
                                           ReentrantCase{"RemovesAllThenRegistersAgain", R"(
            function a(go) rec("a"); win:RemoveClickCallAll_L(button); win:AddClickCall_L(button, b) end
            function b(go) rec("b") end
            win:AddClickCall_L(button, a); win:AddClickCall_L(button, b))",
                                                         "a", "b"},
                                           ReentrantCase{"ClearsEverything", R"(
            function a(go) rec("a"); win:ClearClickCall_L() end
            function b(go) rec("b") end
            win:AddClickCall_L(button, a); win:AddClickCall_L(button, b))",
                                                         "a", ""},
                                           ReentrantCase{
                                               "AnonymousHandlerRemovesItselfAndStillFinishes",
                                               R"(
            local self_ref
            self_ref = function(go) win:RemoveClickCall_L(button, self_ref); collectgarbage(); rec("still") end
            win:AddClickCall_L(button, self_ref))",
                                               "still",
                                               "",
                                           },
                                           ReentrantCase{"ClosesItsWindow", R"(
            function a(go) rec("a"); win:DoClose() end
            function b(go) rec("b") end
            win:AddClickCall_L(button, a); win:AddClickCall_L(button, b))",
                                                         "a,close:1,b", "a,b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickCalls, RemoveAllThenAddGivesOneListenerAndOneCall) {
    Lua(R"(
        function a(go) rec("a") end
        function b(go) rec("b") end
        win:AddClickCall_L(button, a)
        win:RemoveClickCallAll_L(button)
        win:AddClickCall_L(button, b)
    )");
    // Counts listeners on the button itself, not script handlers. Had RemoveClickCallAll_L left
    // its listener behind, adding `b` would make this 2.
    EXPECT_EQ(ButtonNamed("Button")->OnClick().ListenerCount(), 1u);
    Click();
    EXPECT_EQ(Events(), "b");
}

// One function sits on two buttons, and removing it from the first must not touch the second. The
// first click therefore records nothing and the second "a:Other".
TEST_F(ClickCalls, HandlersAreKeptPerButton) {
    Lua(R"(
        function a(go) rec("a:" .. go.name) end
        win:AddClickCall_L(button, a)
        win:AddClickCall_L(other, a)
        win:RemoveClickCall_L(button, a)
    )");
    Click("Button");
    Click("Other");
    EXPECT_EQ(Events(), "a:Other");
}

TEST_F(ClickCalls, ObjectWithoutButtonIsRefusedWithAWarning) {
    Lua(R"(
        local plain = win.gameObject.transform:Find("MainPanel").gameObject
        win:AddClickCall_L(plain, function() end)
        win:AddClickCall_L(nil, function() end)
    )");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AddClick_L:"));
    // The call with nil came after the one with MainPanel, yet the newest log entry is still about
    // MainPanel: nil is ignored without a warning.
    EXPECT_THAT(log.Entries().back().text, ::testing::HasSubstr("'MainPanel'"));
}

TEST_F(ClickCalls, HandlerOnAButtonOfAnotherWindowStopsWhenItsWindowCloses) {
    // Keeps the first window's globals under other names, because the second window's Awake is
    // about to overwrite `win` and `button`.
    Lua("other_win = win; other_button = button");
    UIMonoBehaviour* second = Windows().CreateUIByName("ClickWin", false);
    ASSERT_NE(second, nullptr);
    engine.Step(0.02);
    // The second window registers on a button of the first.
    Lua("function a(go) rec('a') end; win:AddClickCall_L(other_button, a)");
    Windows().Close(second->GUID);
    // Gives the close a frame to finish before the button is pressed; the events it records are
    // cleared next.
    engine.Step(0.02);
    ClearEvents();
    // Presses the button of the first window, which is still open, so a silent click can only come
    // from the handler having gone with the second window.
    Click();
    EXPECT_EQ(Events(), "");
    // Closing also takes the listener off the foreign button, not just the script handler behind
    // it.
    EXPECT_EQ(ButtonNamed("Button")->OnClick().ListenerCount(), 0u);
}

// Sprites prepared with the window: set before its creation step, as a template sets them.
TEST_F(ClickCalls, CachedSpritesByNameAndIndex) {
    // Two different sprites named "A" are made, so the lookups can tell by pointer which one they
    // returned.
    Sprite* a1 = engine.CreateAsset<Sprite>("A", nullptr, Rect{0, 0, 1, 1});
    Sprite* b = engine.CreateAsset<Sprite>("B", nullptr, Rect{0, 0, 1, 1});
    Sprite* a2 = engine.CreateAsset<Sprite>("A", nullptr, Rect{0, 0, 2, 2});
    TreeBuilder builder(engine);
    SceneObject* root = builder.AddObject("Cached", nullptr);
    auto* window = static_cast<UIMonoBehaviour*>(
        builder.AddComponent(*root, *engine.ComponentTypes().Find(UIMonoBehaviour::StaticType())));
    // The null entry keeps its slot: `b` stays at index 2 and `a2` at index 3.
    window->CacheSprites = {a1, nullptr, b, a2};
    builder.Finish(nullptr);
    EXPECT_EQ(window->GetCacheSpriteByName("A"), a2); // a later sprite of a name replaces an earlier one
    EXPECT_EQ(window->GetCacheSpriteByName("B"), b);
    EXPECT_EQ(window->GetCacheSpriteByName("C"), nullptr);
    EXPECT_EQ(window->GetCacheSpriteByIndex(0), a1);
    EXPECT_EQ(window->GetCacheSpriteByIndex(1), nullptr);
    EXPECT_EQ(window->GetCacheSpriteByIndex(3), a2);
    // The list has four entries, so 4 is the first index past its end. That and a negative index
    // give null, just as the empty slot 1 does.
    EXPECT_EQ(window->GetCacheSpriteByIndex(4), nullptr);
    EXPECT_EQ(window->GetCacheSpriteByIndex(-1), nullptr);
}

// The same from a real template whose field names sprites of its bundle.
class TemplateSprites : public UiFixture {};

// The template names each sprite by its asset in the same bundle. The null between them must
// survive loading, or "Coin" would move from index 2 to index 1.
TEST_F(TemplateSprites, CacheSpritesComeFromTheTemplatesAssetLinks) {
    WindowBundle("UI/Sprites", R"({ "name": "Sprites", "components": [ { "type": "RectTransform" },
        { "type": "UIMonoBehaviour", "fields": { "CacheSprites": [ { "asset": "Gold" }, null, { "asset": "Coin" } ] } } ] })",
                 {"Gold", "Coin"});
    Boot();
    Lua(R"(
        local ui = WindowMgr.Instance:CreateUIByName("Sprites", false)
        gold = ui:GetCacheSpriteByName("Gold").name
        coin = ui:GetCacheSpriteByIndex(2).name
        empty = ui:GetCacheSpriteByIndex(1)
    )");
    EXPECT_EQ(Global("gold"), "Gold");
    EXPECT_EQ(Global("coin"), "Coin");
    // A Lua global that holds nil reads back as no value, which is how the empty slot shows here.
    EXPECT_EQ(Global("empty"), std::nullopt);
}

} // namespace
