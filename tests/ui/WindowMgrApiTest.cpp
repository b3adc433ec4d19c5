/*
 * Exercises the window manager from both C++ and Lua: the scene objects it binds to, finding and
 * closing windows, placing objects under a layer, and fitting the UI to the screen. Each test
 * starts from a booted fixture with one window template, ApiWin. Lua chunks leave their results in
 * globals, and Global hands these back as text. That is why numbers and booleans are compared as
 * strings such as "1" and "true", and nil as nullopt.
 */
#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "ui/ScreenRatioInfo.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/UiRoot.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

class WindowMgrApi : public UiFixture {
protected:
    // Type 2 is the warning layer, which the CloseAll checks below depend on. New returns an empty
    // table, so the window has a UITable but no callbacks.
    void SetUp() override {
        Script("UI/ApiWin.lua", "return { New = function() return {} end }");
        WindowBundle("UI/ApiWin", WindowJson("ApiWin", "ApiWin", 2));
        Boot();
    }
    // Relies on the canvas that the fixture's constructor has put in the scene.
    CanvasScaler* Scaler() { return engine.FindByName("Canvas")->GetComponent<CanvasScaler>(); }
};

TEST_F(WindowMgrApi, FirstSceneRootHasCanvasLayersAndEventSystem) {
    SceneObject* canvas = engine.FindByName("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(EnsureUiRoot(engine), canvas); // the scene's own canvas is kept
    ASSERT_NE(engine.FindByName("EventSystem"), nullptr);
    EXPECT_NE(engine.FindByName("EventSystem")->GetComponent<EventSystem>(), nullptr);
    EXPECT_EQ(Scaler()->ReferenceResolution(), glm::vec2(720.0f, 1280.0f));
    WindowMgr& w = Windows();
    EXPECT_EQ(w.CanvasTrans.Get(), &canvas->GetTransform());
    EXPECT_TRUE(w.Canvas.Alive());
    ASSERT_TRUE(w.UIMain.Alive());
    EXPECT_EQ(w.UIMain->GetSceneObject().Name(), "Main");
    // Each UIType value must have a layer object named by UITypeName. Anchors from 0 to 1 with a
    // zero size delta make the layer exactly as large as its parent.
    for (int i = 0; i < kUITypeCount; ++i) {
        const auto type = static_cast<UIType>(i);
        ASSERT_TRUE(w.m_UIParentCache[type].Alive()) << i;
        EXPECT_EQ(w.m_UIParentCache[type]->GetSceneObject().Name(), UITypeName(type));
        auto* rect = static_cast<RectTransform*>(w.m_UIParentCache[type].Get());
        EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.0f));
        EXPECT_EQ(rect->AnchorMax(), glm::vec2(1.0f));
        EXPECT_EQ(rect->SizeDelta(), glm::vec2(0.0f));
    }
}

// The manager takes the scene's main camera when it is made; scripts read and replace it.
TEST_F(WindowMgrApi, UICameraIsTheMainCameraWhenTheManagerIsMade) {
    EXPECT_EQ(Windows().UICamera.Get(), nullptr); // booted without a camera
    Camera* cam = engine.CreateObject("Main Camera")->AddComponent<Camera>();
    // Windows() was made before this camera existed and holds none, so a second manager is
    // constructed to see the camera picked up.
    EXPECT_EQ(WindowMgr(engine).UICamera.Get(), cam);
    Lua(R"(
        local made = WindowMgr.New()
        camName = made.UICamera.gameObject.name
        WindowMgr.Instance.UICamera = made.UICamera
        centre = tostring(WindowMgr.Instance.UICamera:WorldToScreenPoint(Vector3.New(0, 0, 10)))
    )");
    EXPECT_EQ(Global("camName"), "Main Camera");
    EXPECT_EQ(Windows().UICamera.Get(), cam);
    // The point lies straight ahead of the camera and lands mid-screen: 360 and 640 are half of
    // 720 and 1280. The third value is the depth, 10.
    EXPECT_EQ(Global("centre"), "(360, 640, 10)");
}

// GetNextGUID uses up the number it returns: the window has 1, the call yields 2, and a window
// opened after it would get 3. No frame passes before `gone` is read, so a closed window leaves
// the lookup at once, even though its object is destroyed later.
TEST_F(WindowMgrApi, ScriptsOpenFindAndCloseWindows) {
    Lua(R"(
        local w = WindowMgr.Instance
        same = w == WindowMgr.Instance
        local ui = w:CreateUIByName("ApiWin", false)
        guid = ui.GUID
        path = ui.UIPath
        luaName = ui.LuaName
        uiType = ui.UIType
        found = w:GetUIByName("ApiWin") == ui and w:GetUIByPath("UI/ApiWin") == ui and w:GetUIByGUID(guid) == ui
        missing = w:GetUIByGUID(99)
        hasTable = ui.UITable ~= nil
        nextGuid = w:GetNextGUID()
        mainName = w.UIMain.gameObject.name
        ui.CallOnClose = function(s) end
        hasCallOnClose = ui.CallOnClose ~= nil
        w:CloseAll(false) -- a warning window stays
        stillThere = w:GetUIByGUID(guid) ~= nil
        w:CloseAll(true)
        gone = w:GetUIByGUID(guid) == nil
    )");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("guid"), "1");
    EXPECT_EQ(Global("path"), "UI/ApiWin");
    EXPECT_EQ(Global("luaName"), "UI/ApiWin");
    EXPECT_EQ(Global("uiType"), "2");
    EXPECT_EQ(Global("found"), "true");
    EXPECT_EQ(Global("missing"), std::nullopt);
    EXPECT_EQ(Global("hasTable"), "true");
    EXPECT_EQ(Global("nextGuid"), "2");
    EXPECT_EQ(Global("mainName"), "Main");
    EXPECT_EQ(Global("hasCallOnClose"), "true");
    EXPECT_EQ(Global("stillThere"), "true");
    EXPECT_EQ(Global("gone"), "true");
}

TEST_F(WindowMgrApi, InstantiateUIObjAndSetUIParentPlaceUnderAParent) {
    Lua(R"(
        local w = WindowMgr.Instance
        local layer = w.UIMain.transform:Find("SceneUI")
        local src = SceneObject.New("Src")
        local copy = w:InstantiateUIObj(src, layer, false)
        copyParent = copy.transform.parent.gameObject.name
        copyName = copy.name
    )");
    EXPECT_EQ(Global("copyParent"), "SceneUI");
    SceneObject* loose = engine.CreateObject("Loose");
    auto* rect = loose->AddComponent<RectTransform>();
    // Every value set here differs from what SetUIParent should leave, apart from the anchors,
    // which already stretch. The checks can then tell a reset from a value that was never touched,
    // including the z of 7.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({-10, -20});
    rect->SetLocalScale({2, 2, 2});
    rect->SetAnchoredPosition3D({5, 6, 7});
    Windows().SetUIParent(rect, Windows().m_UIParentCache[UIType::BannerUI].Get(), true);
    EXPECT_EQ(rect->Parent(), Windows().m_UIParentCache[UIType::BannerUI].Get());
    EXPECT_EQ(rect->LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(rect->OffsetMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect->OffsetMax(), glm::vec2(0.0f));
    EXPECT_EQ(rect->AnchoredPosition3D(), glm::vec3(0.0f));
}

// The reference height of 1280 on a 1920 pixel screen makes one pixel 2/3 of a canvas unit, so an
// offset of 30 pixels becomes 20 units. The bottom edge moves up by 20 and the top edge down by
// 20, as the log line shows. Matching the height sets the scaler to 1.
TEST_F(WindowMgrApi, ScreenRatioMatchesWidthOrHeightAndAppliesOnceUnlessReset) {
    engine.Singleton<Screen>().SetSize(1080, 1920);
    ScreenRatioInfo& info = ScreenRatioInfo::Of(engine);
    info.CanvasMatchWidth = false;
    info.ScreenPxOffset = 30;
    Windows().SetScreenRatio(false);
    EXPECT_EQ(Scaler()->MatchWidthOrHeight(), 1.0f);
    const float k = 1280.0f / 1920.0f * 30.0f;
    EXPECT_NEAR(Windows().UIMain->OffsetMin().y, k, 1e-4);
    EXPECT_NEAR(Windows().UIMain->OffsetMax().y, -k, 1e-4);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "(0, 20),(0, -20)"));

    // The new offset has no effect until the call with true: the edge stays at 20, then moves to
    // 40, which is 2 * k.
    info.ScreenPxOffset = 60;
    Windows().SetScreenRatio(false); // applied already
    EXPECT_NEAR(Windows().UIMain->OffsetMin().y, k, 1e-4);
    Windows().SetScreenRatio(true);
    EXPECT_NEAR(Windows().UIMain->OffsetMin().y, 2 * k, 1e-4);

    // Matching the width sets the scaler to 0 and leaves the 40 units from the previous call in
    // place.
    info.CanvasMatchWidth = true;
    Windows().SetScreenRatio(true);
    EXPECT_EQ(Scaler()->MatchWidthOrHeight(), 0.0f);
    EXPECT_NEAR(Windows().UIMain->OffsetMin().y, 2 * k, 1e-4); // matching width leaves the edges alone
}

} // namespace
