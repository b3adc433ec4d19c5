// BgTextrue: a camera's fixed-size render target, put on another object's material and drawn headless.
#include "ui/BgTextrue.h"
#include "backends/Gles3RenderDevice.h"
#include "core/GameMgr.h"
#include "engine/core/Log.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/ui/UiComponents.h"
#include "support/CoreFixture.h"
#include "ui/ShellUiComponents.h"

#include <gtest/gtest.h>

#include <array>

namespace lumbera {
namespace {

// Both tests run on the engine set up here: registered component types, a 720 by 1280 screen and a
// GameMgr object. That screen shape also fixes the numbers of the drawing test, where a camera of
// half-height 6.4 sees a half-width of 6.4 * 720 / 1280 = 3.6.
class BgTextrueTest : public test::CoreFixture {
protected:
    void SetUp() override {
        // The script test adds components by type name, such as 'MeshRenderer' and 'BgTextrue', so
        // the types are registered before any object or script exists.
        RegisterRenderComponents(engine.ComponentTypes());
        RegisterUiComponents(engine.ComponentTypes());
        RegisterShellUiComponents(engine.ComponentTypes());
        engine.Singleton<Screen>().SetSize(720, 1280);
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the script host
    }
};

TEST_F(BgTextrueTest, MakesTheCamerasTargetWhenCreated) {
    SceneObject* o = engine.CreateObject("Showcase");
    auto* camera = o->AddComponent<Camera>();
    // Set to something other than SolidColor on purpose, so that the check at the end of this
    // block proves the component changed it.
    camera->SetClearFlags(CameraClearFlags::Depth);
    auto* bg = o->AddComponent<BgTextrue>();
    // No frame is stepped between AddComponent and this call: the target has to exist as soon as
    // the component does.
    RenderTexture* target = bg->getBgTexture();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 720);
    EXPECT_EQ(target->Height(), 1280);
    EXPECT_EQ(target->DepthBits(), 32);
    // Nothing assigned `cam`; the component found the camera on its own object.
    EXPECT_EQ(bg->cam.Get(), camera);
    EXPECT_EQ(camera->TargetTexture(), target);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);

    // Without a camera it still makes the target, and says there is nothing to draw into it.
    LogCapture log(engine.GetLog());
    auto* alone = engine.CreateObject("Alone")->AddComponent<BgTextrue>();
    EXPECT_NE(alone->getBgTexture(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BgTextrue on 'Alone': no camera"));

    // Objects without a mesh renderer's material get nothing, with one warning; nil is ignored.
    alone->setBgTexture(nullptr);
    alone->setBgTexture(engine.CreateObject("Plain"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Plain' has no mesh renderer with a material"));
    // Drops the target by hand. This comes last because `alone` has nothing to show from here on.
    alone->m_renderTexture = nullptr;
    SceneObject* shown = engine.CreateObject("Shown");
    auto* material = engine.CreateAsset<Material>("M", "Unlit/Texture");
    shown->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    alone->setBgTexture(shown);
    EXPECT_EQ(material->MainTexture(), nullptr) << "no target, nothing put";
}

// The Lua part builds two scenes kept apart by position and by culling mask: 256 is 1 << 8 and
// sees layer 8 only, 1 is 1 << 0 and sees layer 0 only. The showcase's clear flags are 4 before
// BgTextrue is added and must read 2 afterwards. The C++ part then draws one frame and reads three
// pixels, whose colours tell which camera's picture reached the screen.
TEST_F(BgTextrueTest, AScriptShowsTheCamerasPictureOnAMesh) {
    std::string why;
    std::unique_ptr<IRenderDevice> device = OpenHeadlessRenderDevice(720, 1280, why);
    // A machine that cannot open a headless device skips the test, with the reason in `why`,
    // instead of failing it.
    if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
    // The showcase camera at x = 100 sees a red square (layer 8) on its green clear; the main camera sees only
    // a screen-sized quad (layer 0) that shows the showcase's target.
    Lua(R"lua(
        local function camera(name, x, mask)
            local o = SceneObject.New(name)
            o.transform.position = Vector3.New(x, 0, -10)
            local c = o:AddComponent('Camera')
            c.orthographic = true
            c.orthographicSize = 6.4
            c.cullingMask = mask
            c.clearFlags = 2
            return o, c
        end
        local function quad(name, x, halfW, halfH, layer, material)
            local o = SceneObject.New(name)
            o.layer = layer
            o.transform.position = Vector3.New(x, 0, 0)
            local m = Mesh.New()
            m.vertices = {Vector3.New(-halfW, -halfH, 0), Vector3.New(-halfW, halfH, 0), Vector3.New(halfW, halfH, 0),
                          Vector3.New(halfW, -halfH, 0)}
            m.uv = {Vector2.New(0, 0), Vector2.New(0, 1), Vector2.New(1, 1), Vector2.New(1, 0)}
            m.triangles = {0, 1, 2, 0, 2, 3}
            o:AddComponent('MeshFilter').sharedMesh = m
            o:AddComponent('MeshRenderer').sharedMaterial = material
            return o
        end
        local mainObj, main = camera('Main Camera', 0, 1)
        main.backgroundColor = Color.New(0, 0, 1, 1)
        local showObj, show = camera('Showcase', 100, 256)
        show.backgroundColor = Color.New(0, 1, 0, 1)
        show.clearFlags = 4
        local bgTex = showObj:AddComponent('BgTextrue')
        assert(bgTex.width == 720 and bgTex.height == 1280)
        local target = bgTex:getBgTexture()
        assert(target.width == 720 and target.height == 1280 and show.targetTexture == target)
        assert(show.clearFlags == 2, 'the camera clears to its background colour')
        local red = Material.New('Unlit/Color')
        red.color = Color.New(1, 0, 0, 1)
        quad('Gun', 100, 1, 1, 8, red)
        local screen = Material.New('Unlit/Texture')
        screen.color = Color.New(1, 1, 1, 1)
        local bg = quad('Bg', 0, 3.6, 6.4, 0, screen)
        bgTex:setBgTexture(bg)
        local renderer = bg:GetComponent('MeshRenderer')
        assert(renderer.material.mainTexture == target and screen.mainTexture == nil, 'on the renderer own material')
        bgTex.width = 64
        assert(bgTex.width == 64 and target.width == 720, 'the size counts when it is created')
    )lua");
    FrameDrawer drawer(*device);
    ASSERT_TRUE(drawer.Draw(engine, why)) << why;
    const PixelImage frame = device->ReadPixels();
    // Gives the RGBA bytes of one pixel, with rows counted from the far end of the buffer: y = 0
    // reads the last row. For (360, 640) the row is 1280 - 1 - 640 = 639 and the byte offset (639
    // * 720 + 360) * 4. Coordinates are not checked against the frame's size.
    auto at = [&](int x, int y) {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // The view is 12.8 units high on 1280 pixels, so one unit is 100 pixels. The gun reaches one
    // unit from the middle, which makes it red from about 260 to 460 across and 540 to 740 along
    // y.
    EXPECT_EQ(at(360, 640), (std::array<int, 4>{255, 0, 0, 255})) << "the gun in the middle";
    // 150 pixels from the middle is 1.5 units, past the gun's edge. Green is the showcase's clear
    // colour; the main camera clears to blue, so blue here would mean the quad does not cover the
    // view.
    EXPECT_EQ(at(360, 790), (std::array<int, 4>{0, 255, 0, 255})) << "above it, the showcase's clear";
    EXPECT_EQ(at(100, 100), (std::array<int, 4>{0, 255, 0, 255}));
}

} // namespace
} // namespace lumbera
