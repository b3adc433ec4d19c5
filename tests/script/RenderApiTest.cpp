// The cameras' script API, driven from Lua against a real engine on the default 720 x 1280 screen.
#include "script/binding/RenderApi.h"

#include "BindingTestFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRenderer.h"
#include "script/binding/EngineApi.h"

namespace lumbera::script::test {
namespace {

// "Main Camera" (depth 0) and "Overlay" (depth 3), both looking along +z from the origin.
class RenderApiTest : public BindingTest {
protected:
    // Registers the component types before any camera is added. near and nearV are assigned
    // without `local`, so they stay global for the chunks each test runs later.
    void SetUp() override {
        RegisterRenderComponents(engine.ComponentTypes());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterRenderApi(L);
        });
        main = engine.CreateObject("Main Camera")->AddComponent<Camera>();
        overlay = engine.CreateObject("Overlay")->AddComponent<Camera>();
        overlay->SetDepth(3);
        // Positions pass through float arithmetic, so they are compared within 0.01 rather than
        // exactly. Even a stored 0.3 reads back as a slightly different double.
        Run("near = function(a, b) return math.abs(a - b) < 1e-2 end "
            "nearV = function(v, x, y, z) return near(v.x, x) and near(v.y, y) and near(v.z, z) end");
    }
    // Kept so that a test can check on the C++ side what a script wrote.
    Camera* main = nullptr;
    Camera* overlay = nullptr;
};

// Screen points run from (0, 0) at the bottom left to (720, 1280), viewport points from 0 to 1,
// and z carries the distance in front of the camera through each conversion. A point straight
// ahead therefore lands at (360, 640).
TEST_F(RenderApiTest, ConversionsTakeAndGiveVectors) {
    // With orthographic size 5, half the view's height, world y = 5 is the top edge: screen y
    // 1280, viewport y 1. The perspective check goes from screen to world and back, so it needs no
    // worked-out world position. Rays start on the near plane, not at the camera: from z = 3 with
    // a near distance of 0.3 the origin is at 3.3, and two units further on is 5.3.
    Run(R"lua(
        local cam = Camera.main
        assert(cam.gameObject.name == 'Main Camera')
        local s = cam:WorldToScreenPoint(Vector3.New(0, 0, 10))
        assert(nearV(s, 360, 640, 10), tostring(s))
        cam.orthographic = true
        assert(nearV(cam:WorldToScreenPoint(Vector3.New(0, 5, 2)), 360, 1280, 2))
        assert(nearV(cam:WorldToViewportPoint(Vector3.New(0, 5, 2)), 0.5, 1, 2))
        assert(nearV(cam:ViewportToWorldPoint(Vector3.New(0.5, 1, 2)), 0, 5, 2))
        assert(nearV(cam:ScreenToViewportPoint(Vector3.New(720, 0, 1)), 1, 0, 1))
        assert(nearV(cam:ViewportToScreenPoint(Vector3.New(1, 0, 1)), 720, 0, 1))
        cam.orthographic = false
        cam.transform.position = Vector3.New(1, 2, 3)
        local w = cam:ScreenToWorldPoint(Vector3.New(100, 900, 25))
        assert(nearV(cam:WorldToScreenPoint(w), 100, 900, 25))
        local ray = cam:ScreenPointToRay(Vector3.New(360, 640, 0))
        assert(nearV(ray.direction, 0, 0, 1) and nearV(ray.origin, 1, 2, 3.3), tostring(ray.origin))
        assert(nearV(ray:GetPoint(2), 1, 2, 5.3))
        assert(nearV(cam:ViewportPointToRay(Vector3.New(0.5, 0.5, 0)).direction, 0, 0, 1))
        local r = Ray.New(Vector3.zero, Vector3.New(0, 3, 0))
        assert(nearV(r.direction, 0, 1, 0), 'directions are made unit length')
    )lua");
}

TEST_F(RenderApiTest, MembersReadAndWrite) {
    // Defaults are read first, then overwritten with different values, so a setter that did
    // nothing would show. The pixel size follows rect and the current target: half of 720 x 1280
    // is 360 x 640, an aspect of 0.5625, while half of the 256 x 128 texture is 128 x 64. Setting
    // targetTexture to nil returns to the screen's 360. The camera added at the end still has a
    // field of view of 60, so the 40 written to the main camera did not change the default.
    Run(R"lua(
        local cam = Camera.main
        assert(cam.fieldOfView == 60 and cam.orthographicSize == 5 and near(cam.nearClipPlane, 0.3))
        assert(cam.farClipPlane == 1000 and cam.depth == 0 and cam.cullingMask == -1 and cam.clearFlags == 1)
        cam.fieldOfView = 40; cam.orthographicSize = 2; cam.nearClipPlane = -15; cam.farClipPlane = 15
        cam.depth = 7; cam.cullingMask = 32; cam.clearFlags = 2
        cam.backgroundColor = Color.New(1, 0, 0, 1)
        assert(cam.fieldOfView == 40 and cam.orthographicSize == 2 and cam.nearClipPlane == -15)
        assert(cam.farClipPlane == 15 and cam.depth == 7 and cam.cullingMask == 32 and cam.clearFlags == 2)
        assert(cam.backgroundColor == Color.New(1, 0, 0, 1))
        cam.rect = {x = 0.5, y = 0, width = 0.5, height = 0.5}
        assert(cam.rect.x == 0.5 and cam.rect.height == 0.5)
        local p = cam.pixelRect
        assert(p.x == 360 and p.y == 0 and p.width == 360 and p.height == 640)
        assert(cam.pixelWidth == 360 and cam.pixelHeight == 640 and near(cam.aspect, 0.5625))
        local target = RenderTexture.New(256, 128, 24)
        assert(target.width == 256 and target.height == 128 and target.depth == 24)
        cam.targetTexture = target
        assert(cam.targetTexture == target and cam.pixelWidth == 128 and cam.pixelHeight == 64)
        cam.targetTexture = nil
        assert(cam.targetTexture == nil and cam.pixelWidth == 360)
        local added = SceneObject.New('Added'):AddComponent('Camera')
        assert(added.fieldOfView == 60)
    )lua");
    // Reading through the component proves the writes reached the engine and that the script's
    // number 2 means SolidColor.
    EXPECT_EQ(main->ClearFlags(), CameraClearFlags::SolidColor);
    EXPECT_EQ(main->CullingMask(), 32);
    // A bad size raises a Lua error, and its text begins with the chunk and line of the script's
    // own call.
    EXPECT_EQ(ErrorOf("RenderTexture.New(0, 10)"),
              "test:1: RenderTexture.New: the size must be at least 1 x 1, not 0 x 10");
}

TEST_F(RenderApiTest, AllCamerasInDepthOrder) {
    // Each step builds on the one before. Depth -1 moves Overlay to the front of the list without
    // making it the main camera, so main is not simply the first in depth order. Disabling the
    // component and deactivating the object both take a camera out of the list, the count and the
    // choice of main; with none left, main is nil and the list is empty.
    Run(R"lua(
        local all = Camera.allCameras
        assert(#all == 2 and Camera.allCamerasCount == 2)
        assert(all[1].gameObject.name == 'Main Camera' and all[2].gameObject.name == 'Overlay')
        SceneObject.Find('Overlay'):GetComponent('Camera').depth = -1
        assert(Camera.allCameras[1].gameObject.name == 'Overlay')
        assert(Camera.main.gameObject.name == 'Main Camera', 'the named camera stays the main one')
        Camera.main.enabled = false
        assert(Camera.main.gameObject.name == 'Overlay' and Camera.allCamerasCount == 1)
        SceneObject.Find('Overlay'):SetActive(false)
        assert(Camera.main == nil and #Camera.allCameras == 0)
    )lua");
}

TEST_F(RenderApiTest, SpriteRendererMembersReadAndWrite) {
    auto* renderer = engine.CreateObject("Fish")->AddComponent<SpriteRenderer>();
    // Must come before the chunk, which reads the renderer as the global `fish`. The chunk's last
    // assert checks that GetComponent gives a value equal to this one.
    SetGlobal("fish", renderer);
    Run(R"lua(
        assert(fish.sprite == nil and fish.color.r == 1 and fish.color.a == 1)
        assert(not fish.flipX and not fish.flipY and fish.sortingLayer == 0 and fish.sortingOrder == 0)
        fish.color = Color.New(0.5, 0, 0, 0.25)
        fish.flipX = true
        fish.sortingLayer = 2
        fish.sortingOrder = -3
        assert(fish.gameObject:GetComponent("SpriteRenderer") == fish)
    )lua");
    // Exact comparison works because 0.5 and 0.25 have exact float forms.
    EXPECT_EQ(renderer->Color(), glm::vec4(0.5f, 0, 0, 0.25f));
    EXPECT_TRUE(renderer->FlipX());
    // The script set only flipX, so this catches a binding that mixes up the two flags.
    EXPECT_FALSE(renderer->FlipY());
    EXPECT_EQ(renderer->SortingLayer(), 2);
    EXPECT_EQ(renderer->SortingOrder(), -3);
}

} // namespace
} // namespace lumbera::script::test
