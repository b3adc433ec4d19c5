// The small behaviours as a window template gives them: their settings and the widget events wired to them.
#include "UiFixture.h"

#include "engine/assets/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/Toggle.h"
#include "ui/UButton.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/WindowMgr.h"

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

const char* kWinScript = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
return M
)";

// A full-screen window: a cool-down button at the bottom left, a toggle that shows "Shown" while it is off
// (inverted) and "OffMark" while it is off, and sets the sorter's order on every change, and a flip-book.
const char* kBehaviourWin = R"({ "name": "BehaviourWin", "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
    { "type": "UIMonoBehaviour", "fields": { "UIType": 1, "LuaName": "BehaviourWin" } } ],
  "children": [
    { "name": "Cd", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                               "sizeDelta": [100, 100], "anchoredPosition3D": [0, 0, 0] } },
        { "type": "Image" }, { "type": "UButton", "fields": { "ClickCD": 1.0 } } ] },
    { "name": "Toggle", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                               "sizeDelta": [100, 100], "anchoredPosition3D": [200, 0, 0] } },
        { "type": "Image" },
        { "type": "UIToggleSwitchSp", "fields": { "onDisableSp": { "ref": "OffMark" } } },
        { "type": "Toggle", "fields": { "isOn": true, "onValueChanged": [
            { "target": { "ref": "Shown", "component": "ToggleSetActive" }, "method": "OnToggleChange" },
            { "target": { "ref": "Toggle", "component": "UIToggleSwitchSp" }, "method": "switchSp",
              "argument": { "ref": "Toggle", "component": "Toggle" } },
            { "target": { "ref": "Sorter", "component": "SortOrderSet" }, "method": "Set" } ] } } ] },
    { "name": "Shown", "components": [ { "type": "RectTransform" },
        { "type": "ToggleSetActive", "fields": { "InvertValue": true } } ] },
    { "name": "OffMark", "components": [ { "type": "RectTransform" } ] },
    { "name": "Sorter", "components": [ { "type": "SpriteRenderer" },
        { "type": "SortOrderSet", "fields": { "Order": 9 } } ] },
    { "name": "Anim", "components": [ { "type": "RectTransform" }, { "type": "Image" },
        { "type": "ImageAnim", "fields": { "sprites": [ { "asset": "A" }, { "asset": "B" } ], "interval": 0.25 } } ] }
  ] })";

class BehaviourTemplate : public UiFixture {
protected:
    void SetUp() override {
        Script("UI/BehaviourWin.lua", kWinScript);
        WindowBundle("UI/BehaviourWin", kBehaviourWin, {"A", "B"});
        Boot();
        ui = Windows().CreateUIByName("BehaviourWin", false);
        ASSERT_NE(ui, nullptr);
        engine.Step(0.02);
    }
    SceneObject& Child(const char* name) { return *ui->GetSceneObject().Find(name); }
    void Click(glm::vec2 at) {
        PointerInput::Of(engine).Click(at);
        engine.Step(0.1);
    }
    UIMonoBehaviour* ui = nullptr;
};

TEST_F(BehaviourTemplate, SettingsAndWiredEventsDriveTheBehaviours) {
    auto* button = Child("Cd").GetComponent<UButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ClickCD, 1.0f);
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    for (int i = 0; i < 12; ++i) engine.Step(0.1); // past the first cool-down
    Click({50, 50});
    Click({50, 50}); // 0.1 s later
    EXPECT_EQ(clicks, 1);
    for (int i = 0; i < 10; ++i) engine.Step(0.1);
    Click({50, 50});
    EXPECT_EQ(clicks, 2);

    // The toggle turns off: the inverted object and the off mark show, the sorter takes its order.
    Click({250, 50});
    EXPECT_FALSE(Child("Toggle").GetComponent<Toggle>()->IsOn());
    EXPECT_TRUE(Child("Shown").ActiveSelf());
    EXPECT_TRUE(Child("OffMark").ActiveSelf());
    EXPECT_EQ(Child("Sorter").GetComponent<SpriteRenderer>()->SortingOrder(), 9);
    Click({250, 50});
    EXPECT_FALSE(Child("Shown").ActiveSelf());
    EXPECT_FALSE(Child("OffMark").ActiveSelf());

    // The flip-book, running since the window opened, alternates the template's two sprites.
    auto* image = Child("Anim").GetComponent<Image>();
    std::string shown;
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.3);
        shown += image->GetSprite() ? image->GetSprite()->Name() : "-";
    }
    EXPECT_EQ(shown, "ABAB");
}

} // namespace
