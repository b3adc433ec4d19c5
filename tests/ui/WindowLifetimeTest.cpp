/*
 * Follows windows from creation to destruction and checks the order of their script callbacks
 * through the recorded events. The WindowLifetime tests share one booted template whose script
 * records each moment, while the WindowScripts tests write their own bundles and then call Boot
 * themselves. Creating a window runs awake, enable and the open notification at once. Start waits
 * for the next engine.Step, and so do the disable and destroy that follow a close, which is why
 * many tests step before they compare.
 */
#include "UiFixture.h"

#include "engine/scene/RectTransform.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

// Every moment records itself with what the window knows at that time.
const char* kLifeWin = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self, ui, go, utils)
  self.ui = ui
  rec("awake:" .. tostring(ui.GUID) .. ":" .. tostring(ui.UIPath) .. ":" .. go.name .. ":" ..
      tostring(utils.isViewUtils) .. ":" .. ui.LuaName)
end
function M.OnEnable(self) rec("enable") end
function M.Start(self) rec("start:" .. tostring(self.ui.GUID) .. ":" .. self.ui.UIPath) end
function M.OnDisable(self) rec("disable") end
function M.OnDestroy(self) rec("destroy") end
return M
)";

class WindowLifetime : public UiFixture {
protected:
    // The bundle has to be written before Boot, which lists in the manifest only the bundles known
    // by then.
    void SetUp() override {
        Script("UI/LifeWin.lua", kLifeWin);
        WindowBundle("UI/LifeWin", WindowJson("LifeWin", "LifeWin"));
        Boot();
    }
};

// Awake still sees GUID 0 and a nil UIPath, though LuaName already has its prefix. The open
// notification sees GUID 1, and Start, one frame later, sees both GUID and path. A window script
// that needs its own GUID can't take it from Awake.
TEST_F(WindowLifetime, MomentsRunInOrderAroundOpenAndCloseNotifications) {
    UIMonoBehaviour* ui = Windows().CreateUIByName("LifeWin", false);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Events(), "awake:0:nil:LifeWin:true:UI/LifeWin,enable,open:1");
    engine.Step(0.02);
    EXPECT_EQ(Events(), "awake:0:nil:LifeWin:true:UI/LifeWin,enable,open:1,start:1:UI/LifeWin");
    ClearEvents();
    Windows().Close(ui->GUID);
    EXPECT_EQ(Events(), "close:1"); // destruction waits for the end of the frame
    engine.Step(0.02);
    EXPECT_EQ(Events(), "close:1,disable,destroy");
    // The pointer `ui` must not be used after the step that destroyed the window, so the lookup
    // goes by number.
    EXPECT_EQ(Windows().GetUIByGUID(1), nullptr);
}

// WindowJson defaults to type 1, which puts the window in the WindowUI layer. The template's
// anchors span 0 to 1, so zero offsets at both corners mean it covers the whole layer.
TEST_F(WindowLifetime, WindowHangsInItsLayerFillingIt) {
    UIMonoBehaviour* ui = Windows().CreateUIByPath("UI/LifeWin", false);
    ASSERT_NE(ui, nullptr);
    auto& rect = static_cast<RectTransform&>(ui->GetTransform());
    EXPECT_EQ(rect.Parent(), Windows().m_UIParentCache[UIType::WindowUI].Get());
    EXPECT_EQ(rect.Parent()->GetSceneObject().Name(), "WindowUI");
    EXPECT_EQ(rect.OffsetMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect.OffsetMax(), glm::vec2(0.0f));
    EXPECT_EQ(rect.LocalScale(), glm::vec3(1.0f));
}

TEST_F(WindowLifetime, DisableAndEnableRelayEachTime) {
    UIMonoBehaviour* ui = Windows().CreateUIByName("LifeWin", false);
    engine.Step(0.02);
    // Clearing after a step drops awake, enable, open and start, so what is left comes from the
    // two SetActive calls alone. They relay at once, without a step.
    ClearEvents();
    ui->GetSceneObject().SetActive(false);
    ui->GetSceneObject().SetActive(true);
    EXPECT_EQ(Events(), "disable,enable");
}

// With onlyOne set, the second call finds the inactive window and switches it back on. That yields
// one enable, no open notification and no new number. No frame passes in this test, so no start
// shows up either.
TEST_F(WindowLifetime, OnlyOneReactivatesWithoutSecondOpen) {
    UIMonoBehaviour* first = Windows().CreateUIByName("LifeWin", true);
    first->GetSceneObject().SetActive(false);
    ClearEvents();
    UIMonoBehaviour* again = Windows().CreateUIByName("LifeWin", true);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(first->GetSceneObject().ActiveSelf());
    EXPECT_EQ(Events(), "enable");
    EXPECT_EQ(Windows().m_nextGUID, 1);
}

// The counter is advanced before use, so numbering begins at 1. When two windows share a path, the
// lookups by path and by name answer with the one opened first.
TEST_F(WindowLifetime, TwoWindowsOfOnePathGetConsecutiveGuids) {
    UIMonoBehaviour* a = Windows().CreateUIByName("LifeWin", false);
    UIMonoBehaviour* b = Windows().CreateUIByName("LifeWin", false);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->GUID, 1);
    EXPECT_EQ(b->GUID, 2);
    EXPECT_EQ(Windows().GetUIByGUID(1), a);
    EXPECT_EQ(Windows().GetUIByGUID(2), b);
    EXPECT_EQ(Windows().GetUIByPath("UI/LifeWin"), a);
    EXPECT_EQ(Windows().GetUIByName("LifeWin"), a);
    EXPECT_EQ(Windows().GetUIByPath("ui/lifewin"), nullptr); // paths compare exactly
}

// Destroying the object directly, without Close, leaves its entry in the opening list. The lookup
// by path then answers null, although window 2 has the same path and is alive. The onlyOne call
// therefore opens window 3. The list holds 1 (dead), 2 and 3 until Close(1) removes the dead
// entry, which leaves two.
TEST_F(WindowLifetime, WindowDestroyedWithoutCloseStillAnswersItsPathAsGone) {
    UIMonoBehaviour* a = Windows().CreateUIByName("LifeWin", false);
    Windows().CreateUIByName("LifeWin", false);
    engine.Destroy(&a->GetSceneObject());
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_EQ(Windows().GetUIByPath("UI/LifeWin"), nullptr);
    // onlyOne asks for a live window, so a new one opens.
    UIMonoBehaviour* c = Windows().CreateUIByName("LifeWin", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GUID, 3);
    Windows().Close(1); // the dead entry goes quietly
    EXPECT_EQ(Windows().m_UIOpening.size(), 2u);
}

// A failed open must leave the counter and the opening list as they were. The same failure reaches
// a script as a Lua error, and its message shows the name already expanded to a path under "UI/".
TEST_F(WindowLifetime, MissingTemplateFailsWithoutUsingAGuid) {
    EXPECT_THROW(Windows().CreateUIByName("NoSuchWindow", false), std::runtime_error);
    EXPECT_EQ(Windows().m_nextGUID, 0);
    EXPECT_TRUE(Windows().m_UIOpening.empty());
    EXPECT_EQ(ErrorOf("WindowMgr.Instance:CreateUIByName('NoSuchWindow', false)")
                      .find("Cannot open window 'UI/NoSuchWindow'") != std::string::npos,
              true);
}

// After kLastGUID the counter goes on with 0, so 0 can be the number of a real open window and
// can't stand for "no window" in a lookup. The next number after it is 1.
TEST_F(WindowLifetime, GuidCounterWrapsToZero) {
    Windows().m_nextGUID = WindowMgr::kLastGUID - 1;
    EXPECT_EQ(Windows().GetNextGUID(), WindowMgr::kLastGUID);
    UIMonoBehaviour* ui = Windows().CreateUIByName("LifeWin", false);
    EXPECT_EQ(ui->GUID, 0);
    EXPECT_EQ(Windows().GetUIByGUID(0), ui);
    EXPECT_EQ(Windows().GetNextGUID(), 1);
}

TEST_F(WindowLifetime, ClosingAnUnknownGuidDoesNothing) {
    Windows().CreateUIByName("LifeWin", false);
    ClearEvents();
    Windows().Close(42);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(Windows().m_UIOpening.size(), 1u);
}

TEST_F(WindowLifetime, DoCloseFromTheScriptClosesTheWindow) {
    // Only the number is kept, since the window object is gone by the last check. The script below
    // can write 1 because this is the first window opened.
    const int64_t guid = Windows().CreateUIByName("LifeWin", false)->GUID;
    engine.Step(0.02);
    ClearEvents();
    Lua("WindowMgr.Instance:GetUIByGUID(1):DoClose()");
    engine.Step(0.02);
    EXPECT_EQ(Events(), "close:1,disable,destroy");
    EXPECT_EQ(Windows().GetUIByGUID(guid), nullptr);
}

// Modules and names.
class WindowScripts : public UiFixture {};

// Both Shared windows run on the module's own table, so its count climbs from 1 to 2 and the table
// addresses match. Fresh.New builds a table per window, so each Fresh window counts from 1 again.
TEST_F(WindowScripts, ModuleWithoutNewSharesOneTableAndWarns) {
    Script("UI/Shared.lua", R"(
local M = { count = 0 }
function M.Awake(self, ui) self.count = self.count + 1; rec("awake" .. self.count) end
return M
)");
    Script("UI/Fresh.lua", R"(
local M = {}
function M.New() return { count = 0, Awake = function(self) self.count = self.count + 1; rec("fresh" .. self.count) end } end
return M
)");
    WindowBundle("UI/Shared", WindowJson("Shared", "Shared"));
    WindowBundle("UI/Fresh", WindowJson("Fresh", "Fresh"));
    Boot();
    UIMonoBehaviour* a = Windows().CreateUIByName("Shared", false);
    UIMonoBehaviour* b = Windows().CreateUIByName("Shared", false);
    Windows().CreateUIByName("Fresh", false);
    Windows().CreateUIByName("Fresh", false);
    EXPECT_EQ(Events(), "awake1,open:1,awake2,open:2,fresh1,open:3,fresh1,open:4");
    EXPECT_EQ(a->UITable.Address(), b->UITable.Address());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UI Lua not has new() function, will use the default table"));
}

// "Plain" becomes "UI/Plain", while "Other/Deep" has a slash and stays as written. The script path
// is independent of the bundle path: the window "UI/Deep" runs the script "Other/Deep".
TEST_F(WindowScripts, LuaNameIsPrefixedOnlyWithoutASlash) {
    Script("UI/Plain.lua", "return { New = function() return { Awake = function() rec('plain') end } end }");
    Script("Other/Deep.lua", "return { New = function() return { Awake = function() rec('deep') end } end }");
    WindowBundle("UI/Plain", WindowJson("Plain", "Plain"));
    WindowBundle("UI/Deep", WindowJson("Deep", "Other/Deep"));
    Boot();
    EXPECT_EQ(Windows().CreateUIByName("Plain", false)->LuaName, "UI/Plain");
    EXPECT_EQ(Windows().CreateUIByName("Deep", false)->LuaName, "Other/Deep");
    EXPECT_EQ(Events(), "plain,open:1,deep,open:2");
}

// There are two ways to end up without a table. When New returns nil, an error is logged; when the
// module itself returns nothing, it has run but no error is logged. In both cases the window still
// opens and is announced.
TEST_F(WindowScripts, NewReturningNothingLeavesAWindowWithoutScript) {
    Script("UI/Empty.lua", "return { New = function() end, Start = function() rec('never') end }");
    Script("UI/Nothing.lua", "rec('ran')");
    WindowBundle("UI/Empty", WindowJson("Empty", "Empty"));
    WindowBundle("UI/Nothing", WindowJson("Nothing", "Nothing"));
    Boot();
    UIMonoBehaviour* empty = Windows().CreateUIByName("Empty", false);
    EXPECT_TRUE(empty->UITable.Absent());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UI Lua must return uiTable"));
    // Cleared so that the error count below covers the second window alone.
    log.Clear();
    UIMonoBehaviour* nothing = Windows().CreateUIByName("Nothing", false);
    EXPECT_TRUE(nothing->UITable.Absent());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The step gives Start its chance to run. "never" stays out of the events, so the module table
    // is not used in place of the missing result of New.
    engine.Step(0.02);
    EXPECT_EQ(Events(), "open:1,ran,open:2");
}

// The added component defaults to the WindowUI type, and the window is numbered like one whose
// template brings its own.
TEST_F(WindowScripts, TemplateWithoutComponentGetsAPlainOne) {
    WindowBundle("UI/Bare", R"({ "name": "Bare", "components": [ { "type": "RectTransform" } ] })");
    Boot();
    UIMonoBehaviour* ui = Windows().CreateUIByName("Bare", false);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->UIType, UIType::WindowUI);
    EXPECT_TRUE(ui->UITable.Absent());
    EXPECT_EQ(ui->GUID, 1);
}

// Types 0 to 4 are opened in order and get GUIDs 1 to 5. CloseAll(false) closes types 0 and 1, and
// CloseAll(true) also takes type 2. Types 3 and 4, with GUIDs 4 and 5, are still open at the end.
TEST_F(WindowScripts, CloseAllSparesWarningUnlessAskedAndNeverBannerOrLoading) {
    for (int type = 0; type < 5; ++type) {
        const std::string name = "Layer" + std::to_string(type);
        WindowBundle("UI/" + name, WindowJson(name, "", type));
    }
    Boot();
    for (int type = 0; type < 5; ++type) Windows().CreateUIByName("Layer" + std::to_string(type), false);
    ClearEvents();
    Windows().CloseAll(false);
    EXPECT_EQ(Events(), "close:1,close:2");
    EXPECT_TRUE(Windows().m_UIClosed.empty());
    ASSERT_EQ(Windows().m_UIOpening.size(), 3u);
    Windows().CloseAll(true);
    EXPECT_EQ(Events(), "close:1,close:2,close:3");
    ASSERT_EQ(Windows().m_UIOpening.size(), 2u);
    EXPECT_EQ(Windows().m_UIOpening[0].guid, 4);
    EXPECT_EQ(Windows().m_UIOpening[1].guid, 5);
    engine.Step(0.02);
    EXPECT_NE(Windows().GetUIByGUID(4), nullptr);
    EXPECT_EQ(Windows().GetUIByGUID(4)->GetTransform().Parent()->GetSceneObject().Name(), "BannerUI");
}

// A bare Engine has had no EnsureUiRoot call, so it has no canvas. The log capture must exist
// before the manager, because the error is logged while the manager is being constructed.
TEST_F(WindowScripts, ManagerWithoutCanvasLogsAndPlacesAtRoot) {
    Engine other;
    LogCapture otherLog(other.GetLog());
    WindowMgr mgr(other);
    EXPECT_TRUE(otherLog.Contains(LogLevel::Error, "UIRoot not found"));
    EXPECT_FALSE(mgr.CanvasTrans.Alive());
}

} // namespace
