/*
 * Opens message boxes and toasts through their C++ and Lua Show calls, then steps the engine by
 * hand to check what they display and when they close. Window opens and closes, numbered by GUID,
 * and the scripts' rec calls go into one event log, so comparing that string checks order as well
 * as content. A box takes 0.3 seconds to open and 0.3 to close; a click runs its callback at once,
 * while the close event waits for the closing animation. The last fixture replaces the shell's box
 * template with one from a package, which has to be in place before Boot.
 */
#include "UiFixture.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/UIMessageBox.h"
#include "ui/UISimpleMsg.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

// The shell's own message box and toast templates (the package has none).
class MessageBox : public UiFixture {
protected:
    void SetUp() override { Boot(); }
    // Steps whole frames of `seconds` each.
    void Run(double seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(seconds);
    }
    static glm::vec3 PanelScale(UIMessageBox* box) { return box->m_MainPanel->LocalScale(); }
    // Reads the button's own active flag, not whether its parents are active too.
    static bool Shown(const Ref<Button>& b) { return b->GetSceneObject().ActiveSelf(); }
};

TEST_F(MessageBox, PlainShowHasTheDefaultTitleAndOnlyTheSureButton) {
    Lua("box = UIMessageBox.Show('hello')");
    // The C++ side finds the box that the script opened by its window name, and the cast gives
    // null if the window is of another type.
    UIMessageBox* box = Cast<UIMessageBox>(Windows().GetUIByName("UIMessageBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Context->GetText(), "hello");
    EXPECT_EQ(box->Title->GetText(), "友情提示");
    EXPECT_TRUE(Shown(box->SureButton));
    EXPECT_FALSE(Shown(box->CancelButton));
    EXPECT_FALSE(box->Toggle_NotShow->GetSceneObject().ActiveSelf());
    EXPECT_EQ(box->UIType, UIType::WarningUI);
    EXPECT_EQ(Events(), "open:1");
}

TEST_F(MessageBox, OpensWithABackOutScaleAndClosesWithABackIn) {
    UIMessageBox* box = UIMessageBox::Show(engine, "m", UIMessageBox::kDefaultTitle, {}, {}, {});
    // The panel has no size until the first frame runs, so the box does not flash at full size
    // before its animation.
    EXPECT_EQ(PanelScale(box), glm::vec3(0.0f));
    Run(0.2);
    EXPECT_GT(PanelScale(box).x, 1.0f); // the back-out curve overshoots before it settles
    // This completes 0.3 seconds, where the opening must land on exactly 1 with nothing left of
    // the overshoot.
    Run(0.1);
    EXPECT_EQ(PanelScale(box), glm::vec3(1.0f));
    box->OnClickSureBtn();
    // The flag is set within the click itself, long before the window goes; the other tests rely
    // on this early mark when they press twice.
    EXPECT_TRUE(box->m_destroy);
    Run(0.05);
    EXPECT_GT(PanelScale(box).x, 1.0f); // the back-in curve swells first
    // A quarter of a second into the closing the window must still be there; the next 0.05 seconds
    // bring it to 0.3 and end it.
    Run(0.2);
    EXPECT_EQ(Events(), "open:1"); // still closing
    // The box is destroyed in the next step, so its end is checked through a Ref, which can tell
    // that its object is gone; the plain pointer cannot.
    Ref<UIMessageBox> alive(box);
    Run(0.05);
    EXPECT_EQ(Events(), "open:1,close:1");
    EXPECT_FALSE(alive.Alive());
}

TEST_F(MessageBox, SureAndCancelRunTheirOwnCallbackOnceThenClose) {
    Lua(R"(
        sure = function() rec("sure") end
        cancel = function() rec("cancel") end
        box = UIMessageBox.Show("both", UIMessageBox_OnBtnClick(sure), UIMessageBox_OnBtnClick(cancel))
        cancelShown = box.CancelButton.gameObject.activeSelf
    )");
    EXPECT_EQ(Global("cancelShown"), "true");
    // GUIDs count up from 1 in a fresh engine, so the first window opened has GUID 1.
    auto* box = Cast<UIMessageBox>(Windows().GetUIByGUID(1));
    Run(0.3);
    box->CancelButton->Press();
    box->CancelButton->Press(); // closing: ignored
    box->SureButton->Press();
    // The callback is logged during the press, ahead of the close. The second cancel press and the
    // sure press have added nothing.
    EXPECT_EQ(Events(), "open:1,cancel");
    Run(0.3);
    EXPECT_EQ(Events(), "open:1,cancel,close:1");
}

TEST_F(MessageBox, ClickDuringOpeningIsAcceptedAndStartsClosingAtOnce) {
    Lua("box = UIMessageBox.Show('early', function() rec('sure') end)");
    auto* box = Cast<UIMessageBox>(Windows().GetUIByGUID(1));
    // A third of the way through the opening, so the click meets a tween that is still running.
    Run(0.1);
    box->SureButton->Press();
    box->SureButton->Press();
    EXPECT_EQ(Events(), "open:1,sure");
    // This is 0.3 seconds after opening, when an opening tween left running would have brought the
    // scale to 1. The closing has had 0.2 seconds.
    Run(0.1, 2);
    EXPECT_LT(PanelScale(box).x, 1.0f); // the opening tween no longer pulls it up
    // The closing's 0.3 seconds count from the click, not from the end of the opening that was cut
    // short.
    Run(0.1);
    EXPECT_EQ(Events(), "open:1,sure,close:1");
}

TEST_F(MessageBox, HandlersCombineAndTheToggleReportsEachChangeWithoutClosing) {
    // Adding two handlers gives one that runs both, left operand first. The nil in the cancel
    // position keeps that button hidden, while passing a toggle handler brings the toggle into
    // view.
    Lua(R"(
        local a = UIMessageBox_OnBtnClick(function() rec("a") end)
        local b = UIMessageBox_OnBtnClick(function() rec("b") end)
        local t = UIMessageBox_OnToggleSet(function(set) rec("toggle:" .. tostring(set)) end)
        box = UIMessageBox.Show("msg", "Title", a + b, nil, t)
        title = box.Title.text
        toggleShown = box.Toggle_NotShow.gameObject.activeSelf
        cancelShown = box.CancelButton.gameObject.activeSelf
    )");
    EXPECT_EQ(Global("title"), "Title");
    EXPECT_EQ(Global("toggleShown"), "true");
    EXPECT_EQ(Global("cancelShown"), "false");
    auto* box = Cast<UIMessageBox>(Windows().GetUIByGUID(1));
    box->Toggle_NotShow->SetIsOn(true);
    box->Toggle_NotShow->SetIsOn(false);
    // Longer than a closing takes, so a toggle change that wrongly closed the box would show up as
    // a close event.
    Run(0.5);
    EXPECT_EQ(Events(), "open:1,toggle:true,toggle:false");
    box->SureButton->Press();
    EXPECT_EQ(Events(), "open:1,toggle:true,toggle:false,a,b");
}

// A player's taps through the pointer path reach the shell template's buttons through their template
// connections; a tap on the backdrop beside the panel does nothing, and the cancel button answers only when
// the box shows it.
TEST_F(MessageBox, TapsOnTheShellTemplatesButtonsGoThroughTheirConnections) {
    Lua("box = UIMessageBox.Show('tap', function() rec('sure') end, function() rec('cancel') end)");
    // Four frames of 0.1 seconds take the box past its opening, so the panel has its full size
    // when the taps are aimed.
    Run(0.1, 4);
    Lua("EventSystem.PointerDown(20, 20) EventSystem.PointerUp(20, 20)");
    Run(0.02);
    EXPECT_EQ(Events(), "open:1");
    // Unlike Press in the tests above, this sends the click through the event system, so the
    // template's own button connection has to lead to the box.
    Lua("EventSystem.Click(box.CancelButton)");
    Run(0.02);
    Lua("EventSystem.Click(box.SureButton)"); // closing by now: ignored
    Run(0.02);
    EXPECT_EQ(Events(), "open:1,cancel");
}

TEST_F(MessageBox, EveryShowFormFillsTheBox) {
    struct Case {
        const char* call;
        const char* title;
        bool cancel;
        bool toggle;
    };
    // The second argument tells the forms apart: a string is the title and a function is the sure
    // handler. A cancel or toggle handler makes its control visible, and a nil in the cancel place
    // leaves that button hidden.
    const Case cases[] = {
        {"UIMessageBox.Show('m')", "友情提示", false, false},
        {"UIMessageBox.Show('m', 'T')", "T", false, false},
        {"UIMessageBox.Show('m', f)", "友情提示", false, false},
        {"UIMessageBox.Show('m', f, f)", "友情提示", true, false},
        {"UIMessageBox.Show('m', f, f, g)", "友情提示", true, true},
        {"UIMessageBox.Show('m', 'T', f)", "T", false, false},
        {"UIMessageBox.Show('m', 'T', f, f)", "T", true, false},
        {"UIMessageBox.Show('m', 'T', f, f, g)", "T", true, true},
        {"UIMessageBox.Show('m', 'T', f, nil, g)", "T", false, true},
    };
    // The call strings name f and g, so both must exist as globals before the first case runs.
    Lua("f = function() end; g = function(s) end");
    for (const Case& c : cases) {
        // The box's state is copied into globals that the next case overwrites, so it has to be
        // checked within the same round.
        Lua(std::string("box = ") + c.call +
            "; t = box.Title.text; c = box.CancelButton.gameObject.activeSelf;"
            " g2 = box.Toggle_NotShow.gameObject.activeSelf; m = box.Context.text");
        EXPECT_EQ(Global("t"), c.title) << c.call;
        EXPECT_EQ(Global("c"), c.cancel ? "true" : "false") << c.call;
        EXPECT_EQ(Global("g2"), c.toggle ? "true" : "false") << c.call;
        EXPECT_EQ(Global("m"), "m") << c.call;
    }
    EXPECT_EQ(Windows().m_UIOpening.size(), std::size(cases)); // every call opens its own box
}

TEST_F(MessageBox, ToastRisesToOneHundredInTwoSecondsThenCloses) {
    Lua("toast = UISimpleMsg.Show('saved'); text = toast.TextMsgShow.text");
    EXPECT_EQ(Global("text"), "saved");
    auto* toast = Cast<UISimpleMsg>(Windows().GetUIByGUID(1));
    ASSERT_NE(toast, nullptr);
    // Set before the first frame, because the rise takes its starting height from there.
    toast->MainPanel->SetLocalPosition({0.0f, -250.0f, 0.0f});
    // The hook reads the panel's height as the window closes, when the rise should have reached
    // 100. It is logged after the close event, so the panel must still be readable then.
    Lua("closeHook = function(ui) rec('y=' .. tostring(ui.MainPanel.localPosition.y)) end");
    Ref<UISimpleMsg> alive(toast);
    // The first of the four frames starts the rise, so 1.5 of its 2 seconds have passed and the
    // height lies between -250 and 100. The fifth frame completes it.
    Run(0.5, 4); // the rise starts in the window's first frame and lasts two seconds from there
    EXPECT_GT(toast->MainPanel->LocalPosition().y, -250.0f);
    EXPECT_LT(toast->MainPanel->LocalPosition().y, 100.0f);
    EXPECT_EQ(Events(), "open:1");
    Run(0.5);
    EXPECT_EQ(Events(), "open:1,close:1,y=100");
    EXPECT_FALSE(alive.Alive());
}

TEST_F(MessageBox, ShellWindowsOpenWithoutAWarningAboutTheirMissingBundles) {
    Lua("UIMessageBox.Show('m'); UISimpleMsg.Show('t'); UINetLoading.StartLoading()");
    EXPECT_NE(Windows().GetUIByName("UIMessageBox"), nullptr);
    EXPECT_NE(Windows().GetUIByName("UISimpleMsg"), nullptr);
    EXPECT_NE(Windows().GetUIByName("UINetLoading"), nullptr);
    // The whole log is searched, so a warning from booting the fixture fails this test as well.
    for (const LogEntry& e : log.Entries()) EXPECT_NE(e.level, LogLevel::Warning) << e.text;
}

// A package's own templates win over the shell's; the box's start skips the table's hook.
class PackageMessageBox : public MessageBox {
protected:
    void SetUp() override {
        // The hooks log their names, so a Start that ran would appear as "start" among the events.
        Script("UI/BoxScript.lua", R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self) rec("awake") end
function M.OnEnable(self) rec("enable") end
function M.Start(self) rec("start") end
return M
)");
        // This template fills in just the sure button and the text. Show therefore has to cope
        // with a box whose title, cancel button and toggle are unset.
        WindowBundle("UI/UIMessageBox", R"({ "name": "UIMessageBox", "components": [
            { "type": "RectTransform" },
            { "type": "UIMessageBox", "fields": { "LuaName": "BoxScript",
                "SureButton": { "ref": "MainPanel/Sure", "component": "Button" },
                "Context": { "ref": "MainPanel/Text", "component": "Text" } } } ],
          "children": [ { "name": "MainPanel", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Sure", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                  "onClick": [ { "target": { "ref": "", "component": "UIMessageBox" },
                                 "method": "OnClickSureBtn" } ] } } ] },
              { "name": "Text", "components": [ { "type": "RectTransform" },
                  { "type": "Text", "fields": { "text": "from the package" } } ] } ] } ] })");
        // Boot comes last so that the script and the bundle are already there when it runs.
        Boot();
    }
};

TEST_F(PackageMessageBox, OwnTemplateWinsKeepsItsTextAndSkipsTheStartHook) {
    UIMessageBox* box = UIMessageBox::Show(engine, "", "", [this] { Lua("rec('sure')"); }, {}, {});
    EXPECT_EQ(box->Context->GetText(), "from the package");
    EXPECT_FALSE(box->Title.Alive()); // this template has none
    Run(0.3);
    // Awake and OnEnable ran before the window was reported open, and "start" is still absent
    // after 0.3 seconds of frames.
    EXPECT_EQ(Events(), "awake,enable,open:1");
    box->SureButton->Press();
    Run(0.3);
    EXPECT_EQ(Events(), "awake,enable,open:1,sure,close:1");
}

} // namespace
