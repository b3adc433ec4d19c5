// Cameras as maths: projections, the viewport rectangle, conversions between world, viewport and screen
// points, rays, and which cameras the engine knows.
#include "engine/render/Camera.h"

#include "engine/render/RenderComponents.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace lumbera {
namespace {

// Each axis is checked on its own with a non-fatal check, so one failing call can report x, y and
// z together, each by its name.
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float eps) {
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
    EXPECT_NEAR(actual.z, expected.z, eps) << "z";
}

// Both halves go through the vector check with z fixed at 0. In a failure, "x" and "y" from the
// second call therefore mean width and height.
void ExpectRectNear(const Rect& actual, const Rect& expected) {
    ExpectVecNear({actual.x, actual.y, 0}, {expected.x, expected.y, 0}, 1e-3f);
    ExpectVecNear({actual.width, actual.height, 0}, {expected.width, expected.height, 0}, 1e-3f);
}

// A camera "Cam" on the default 720 x 1280 screen.
class CameraTest : public ::testing::Test {
protected:
    Camera* NewCamera(const char* name = "Cam") { return engine.CreateObject(name)->AddComponent<Camera>(); }
    Engine engine;
    // Has to stay declared after engine: members are initialised in declaration order, and
    // NewCamera already creates its object in the engine. The fixture never deletes the pointer,
    // since the object belongs to the engine.
    Camera* cam = NewCamera();
};

// A world pose for the camera. The round-trip test applies each one in both projections.
struct Placement {
    const char* name;
    glm::vec3 position;
    glm::vec3 euler;
    bool underRig = false; // under a turned, moved and scaled parent: the scale is no part of the view
};

const Placement kPlacements[] = {
    {"at the origin", {0, 0, 0}, {0, 0, 0}},
    {"moved", {3, -2, -10}, {0, 0, 0}},
    {"turned down and around", {1, 8, -4}, {35, 120, 0}},
    {"rolled", {0, 0, 0}, {0, 0, 30}},
    {"under a parent", {5, 5, 5}, {10, 250, 15}, true},
};

// Screen points (pixels, z the distance in front) that world points of both projections come back to.
const glm::vec3 kScreenPoints[] = {{360, 640, 10}, {0, 0, 1}, {720, 1280, 50}, {100, 1000, 0.5f}, {-200, 1500, 3}};

// Goes from screen to world and back, so no expected world point has to be written down. Two
// mistakes that cancel out would pass that, which is why the depth along the forward axis is
// checked separately.
TEST_F(CameraTest, ScreenPointsComeBackThroughTheWorldInBothProjections) {
    Transform* parent = &engine.CreateObject("Rig")->GetTransform();
    parent->SetPosition({-1, 2, 3});
    parent->SetEulerAngles({0, 45, 0});
    // The scale differs per axis, so a view matrix that took it over from the parent would stretch
    // or shear the result and miss the expected depth.
    parent->SetLocalScale({2, 0.5f, 3});
    for (bool ortho : {false, true}) {
        for (const Placement& p : kPlacements) {
            // The parent is set before the pose, so the position and angles in the table are what
            // the camera ends up with, whatever reparenting does to them. Passing null also
            // detaches it again when the perspective round has left it under the rig.
            cam->GetTransform().SetParent(p.underRig ? parent : nullptr);
            cam->GetTransform().SetPosition(p.position);
            cam->GetTransform().SetEulerAngles(p.euler);
            cam->SetOrthographic(ortho);
            for (const glm::vec3& s : kScreenPoints) {
                SCOPED_TRACE(std::string(ortho ? "orthographic, " : "perspective, ") + p.name + ", screen (" +
                             std::to_string(s.x) + ", " + std::to_string(s.y) + ", " + std::to_string(s.z) + ")");
                // Some of the points lie outside the 720 x 1280 screen, such as (-200, 1500). They
                // must convert like the others, without being clamped to the edges.
                const glm::vec3 world = cam->ScreenToWorldPoint(s);
                ExpectVecNear(cam->WorldToScreenPoint(world), s, 2e-2f);
                // z is the distance along the forward axis.
                const glm::vec3 forward = cam->GetTransform().TransformDirection({0, 0, 1});
                // The dot product with a unit forward vector measures depth, not straight-line
                // distance. For the screen point (-200, 1500, 3) the world point is more than 3
                // away from the camera, yet the result must be 3.
                EXPECT_NEAR(glm::dot(world - cam->GetTransform().Position(), glm::normalize(forward)), s.z, 1e-3f);
            }
        }
    }
}

// The centre is (720 / 2, 1280 / 2) = (360, 640), or (0.5, 0.5) in viewport terms. In both spaces
// z stays the distance d in world units and is not turned into a 0 to 1 depth value.
TEST_F(CameraTest, TheForwardPointAtDistanceDMapsToTheScreenCentre) {
    cam->GetTransform().SetPosition({4, 1, -7});
    cam->GetTransform().SetEulerAngles({20, 70, 0});
    const glm::vec3 forward = cam->GetTransform().TransformDirection({0, 0, 1});
    for (bool ortho : {false, true}) {
        cam->SetOrthographic(ortho);
        for (float d : {0.5f, 12.0f, 400.0f}) {
            SCOPED_TRACE((ortho ? "orthographic, d = " : "perspective, d = ") + std::to_string(d));
            const glm::vec3 point = cam->GetTransform().Position() + forward * d;
            ExpectVecNear(cam->WorldToScreenPoint(point), {360, 640, d}, 1e-2f);
            ExpectVecNear(cam->WorldToViewportPoint(point), {0.5f, 0.5f, d}, 1e-5f);
        }
    }
}

// Orthographic size is half the view's height: size 5 on 720 x 1280 reaches y = 5 at the top and
// x = 5 * 720 / 1280 at the right edge; the field of view does the same for a perspective camera.
TEST_F(CameraTest, EdgesOfTheViewMeetTheScreenEdges) {
    cam->SetOrthographic(true);
    ExpectVecNear(cam->WorldToScreenPoint({0, 5, 2}), {360, 1280, 2}, 1e-2f);
    // The right edge is at 5 * 720 / 1280 = 2.8125 world units, and y = -5 is the bottom edge, so
    // the point lands in the lower right corner (720, 0).
    ExpectVecNear(cam->WorldToScreenPoint({5 * 720.0f / 1280.0f, -5, 2}), {720, 0, 2}, 1e-2f);
    cam->SetOrthographicSize(10);
    // With size 10 the top edge is at y = 10, so y = 5 lies halfway between centre and top: 640 +
    // 5 / 10 * 640 = 960.
    ExpectVecNear(cam->WorldToScreenPoint({0, 5, 2}), {360, 960, 2}, 1e-2f);

    cam->SetOrthographic(false);
    // The field of view is vertical, so half of it, 30 degrees, spans from the centre to the top
    // edge: at distance 20 that is about 11.55 units.
    const float half = 20 * std::tan(glm::radians(30.0f)); // default field of view: 60 degrees
    ExpectVecNear(cam->WorldToScreenPoint({0, half, 20}), {360, 1280, 20}, 1e-2f);
    // The horizontal reach follows from the aspect: 11.55 * 720 / 1280 is about 6.5 units at the
    // same distance.
    ExpectVecNear(cam->WorldToScreenPoint({half * 720 / 1280, 0, 20}), {720, 640, 20}, 1e-2f);
    // Behind the camera: mirrored through the centre, z negative.
    ExpectVecNear(cam->WorldToScreenPoint({0, half, -20}), {360, 0, -20}, 1e-2f);
    // +x is right and +y up on the screen, the camera looking along +z.
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 360);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 640);
}

// The rectangle is given in fractions of the screen, and pixels holds the result expected on 720 x
// 1280, both measured from the lower left.
struct RectCase {
    const char* name;
    Rect rect;
    Rect pixels;
};

TEST_F(CameraTest, TheViewportRectanglePlacesAndShapesThePixels) {
    const RectCase cases[] = {
        {"whole screen", {0, 0, 1, 1}, {0, 0, 720, 1280}},
        {"upper right quarter", {0.5f, 0.5f, 0.5f, 0.5f}, {360, 640, 360, 640}},
        {"offset band", {0.25f, 0.1f, 0.5f, 0.2f}, {180, 128, 360, 256}},
        {"cut to the screen", {-0.5f, 0.75f, 1, 1}, {0, 960, 360, 320}},
    };
    cam->SetOrthographic(true);
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        cam->SetRect(c.rect);
        ExpectRectNear(cam->PixelRect(), c.pixels);
        // The aspect comes from the pixels left after cutting: 360 / 320 = 1.125 in the last case,
        // where the uncut rectangle would give 720 / 1280.
        EXPECT_NEAR(cam->Aspect(), c.pixels.width / c.pixels.height, 1e-5f);
        // Viewport points run over the camera's own pixels.
        ExpectVecNear(cam->ViewportToScreenPoint({0, 0, 3}), {c.pixels.x, c.pixels.y, 3}, 1e-3f);
        ExpectVecNear(cam->ViewportToScreenPoint({1, 1, 3}),
                      {c.pixels.x + c.pixels.width, c.pixels.y + c.pixels.height, 3}, 1e-3f);
        // A point on the axis lands in the middle of the camera's own pixels, not of the screen:
        // (180, 1120) for the cut rectangle.
        ExpectVecNear(cam->WorldToScreenPoint({0, 0, 3}),
                      {c.pixels.x + c.pixels.width / 2, c.pixels.y + c.pixels.height / 2, 3}, 1e-2f);
        // The orthographic size of 5 still reaches exactly the top of the rectangle, however small
        // that is, because the view is fitted to the height.
        ExpectVecNear(cam->WorldToScreenPoint({0, 5, 3}),
                      {c.pixels.x + c.pixels.width / 2, c.pixels.y + c.pixels.height, 3}, 1e-2f);
    }
    // An empty rectangle gives no pixels, an aspect of 1 and no division by zero.
    cam->SetRect({0.5f, 0.5f, 0, 0});
    EXPECT_EQ(cam->Aspect(), 1.0f);
    // Only finiteness is required here: the value of a viewport point has no meaning when there
    // are no pixels to divide by.
    const glm::vec3 v = cam->ScreenToViewportPoint({10, 10, 1});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

// The camera keeps its matrices between queries: every kind of change between two queries must show in the
// second, which must equal what a camera set up that way from the start gives.
TEST_F(CameraTest, AChangeBetweenTwoQueriesShowsInTheSecond) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything. They get the engine
        // and camera as arguments, which lets the same change run on two separate set-ups.
        void (*change)(Engine&, Camera&);
    };
    const Case cases[] = {
        {"moved",
         [](Engine&, Camera& c) {
             c.GetTransform().SetPosition({1, 2, -3});
         }},
        {"turned",
         [](Engine&, Camera& c) {
             c.GetTransform().SetLocalEulerAngles({0, 20, 10});
         }},
        {"its parent moved",
         [](Engine& e, Camera& c) {
             Transform& rig = e.CreateObject("Rig")->GetTransform();
             c.GetTransform().SetParent(&rig);
             // The rig moves after the parenting, and the camera's own transform is not touched by
             // this step. Matrices refreshed only on changes to the camera's own transform would
             // be stale here.
             rig.SetPosition({-2, 0, 1});
         }},
        {"switched to orthographic", [](Engine&, Camera& c) { c.SetOrthographic(true); }},
        {"field of view", [](Engine&, Camera& c) { c.SetFieldOfView(30); }},
        {"orthographic size",
         [](Engine&, Camera& c) {
             c.SetOrthographic(true);
             (void)c.WorldToScreenPoint({0, 0, 0}); // cached as orthographic first
             // The size has no effect on a perspective view, so the camera is made orthographic
             // and queried first. What is tested is then the size change alone, against matrices
             // that are already orthographic.
             c.SetOrthographicSize(2);
         }},
        {"viewport rectangle",
         [](Engine&, Camera& c) {
             c.SetRect({0.5f, 0, 0.5f, 0.5f});
         }},
        {"screen size", [](Engine& e, Camera&) { e.Singleton<Screen>().SetSize(500, 500); }},
        {"target texture",
         [](Engine& e, Camera& c) { c.SetTargetTexture(e.CreateAsset<RenderTexture>("Target", 64, 32, 0)); }},
    };
    // Off the axis on purpose: a point on it would stay at the screen centre when the field of
    // view or orthographic size changes, and the check that the change shows would fail.
    const glm::vec3 world{1.5f, -0.75f, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps changes such as the screen size from leaking into the
        // next one.
        Engine fresh;
        Camera* used = fresh.CreateObject("Used")->AddComponent<Camera>();
        // This query is needed for more than its value: it makes the camera compute its matrices
        // before the change, which gives the change something to invalidate.
        const glm::vec3 before = used->WorldToScreenPoint(world);
        c.change(fresh, *used);
        const glm::vec3 after = used->WorldToScreenPoint(world);
        // Without this check, a change that did nothing would pass, as both cameras would agree on
        // the unchanged result.
        EXPECT_GT(glm::length(after - before), 1e-3f) << "the change shows";

        // The same set-up, first queried only after it.
        Engine other;
        Camera* direct = other.CreateObject("Direct")->AddComponent<Camera>();
        c.change(other, *direct);
        ExpectVecNear(after, direct->WorldToScreenPoint(world), 1e-4f);
        // Viewport points are compared as well, since they leave out the step to pixels.
        ExpectVecNear(used->WorldToViewportPoint(world), direct->WorldToViewportPoint(world), 1e-6f);
    }
}

TEST_F(CameraTest, ProjectingAListEqualsProjectingEachPoint) {
    cam->GetTransform().SetPosition({1, 2, -8});
    cam->GetTransform().SetEulerAngles({10, 30, 5});
    // The last point is the camera's own position, where the depth is 0 and a perspective division
    // has nothing to divide by. The exact comparison below would fail on a NaN, so both paths must
    // give the same ordinary numbers.
    const std::vector<glm::vec3> world = {{0, 0, 0}, {3, -1, 4}, {-2, 5, 20}, {1, 2, -8}};
    for (bool ortho : {false, true}) {
        cam->SetOrthographic(ortho);
        // The output is sized beforehand, one entry for each input point.
        std::vector<glm::vec3> out(world.size());
        cam->WorldToScreenPoints(world, out);
        for (size_t i = 0; i < world.size(); ++i) EXPECT_EQ(out[i], cam->WorldToScreenPoint(world[i])) << i;
        std::vector<glm::vec3> inPlace = world;
        // With one list as both input and output, each point has to be read completely before its
        // result is written over it.
        cam->WorldToScreenPoints(inPlace, inPlace);
        EXPECT_EQ(inPlace, out) << "the same list as input and output";
    }
}

TEST_F(CameraTest, ATargetTextureGivesThePixelsInsteadOfTheScreen) {
    RenderTexture* target = engine.CreateAsset<RenderTexture>("Showcase", 256, 128, 24);
    cam->SetTargetTexture(target);
    EXPECT_EQ(cam->PixelRect(), (Rect{0, 0, 256, 128}));
    EXPECT_EQ(cam->Aspect(), 2.0f);
    ExpectVecNear(cam->WorldToScreenPoint({0, 0, 10}), {128, 64, 10}, 1e-3f);
    // The right half of the target: x starts at 0.5 * 256 = 128 and 128 pixels remain, at the full
    // height of 128.
    cam->SetRect({0.5f, 0, 0.5f, 1});
    EXPECT_EQ(cam->PixelRect(), (Rect{128, 0, 128, 128}));
    // The screen's size no longer matters; a destroyed target hands the camera back to the screen.
    engine.Singleton<Screen>().SetSize(100, 100);
    EXPECT_EQ(cam->PixelWidth(), 128);
    engine.DestroyImmediate(target);
    EXPECT_EQ(cam->TargetTexture(), nullptr);
    // The viewport rectangle survives the loss of the target and now applies to the 100 x 100
    // screen: x = 0.5 * 100 = 50, width 50, height 100.
    EXPECT_EQ(cam->PixelRect(), (Rect{50, 0, 50, 100}));
}

// Width and height are raised to at least 1 and depth bits to at least 0, so a camera drawing to
// such a target never divides by a zero height.
TEST_F(CameraTest, RenderTextureSizesAndDepthAreKeptSane) {
    RenderTexture* t = engine.CreateAsset<RenderTexture>("Bad", 0, -5, -1);
    EXPECT_EQ(t->Width(), 1);
    EXPECT_EQ(t->Height(), 1);
    EXPECT_EQ(t->DepthBits(), 0);
}

TEST_F(CameraTest, ARayThroughTheCentreIsTheForwardAxis) {
    cam->GetTransform().SetPosition({2, 3, 4});
    cam->GetTransform().SetEulerAngles({30, 60, 0});
    const glm::vec3 forward = glm::normalize(cam->GetTransform().TransformDirection({0, 0, 1}));
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        cam->SetOrthographic(ortho);
        const Ray centre = cam->ScreenPointToRay({360, 640, 0});
        ExpectVecNear(centre.direction, forward, 1e-5f);
        // 0.3 is the default near plane distance. On the centre ray the near plane is hit exactly
        // that far along the forward axis.
        ExpectVecNear(centre.origin, glm::vec3(2, 3, 4) + forward * 0.3f, 1e-4f); // starts on the near plane
        // Any ray passes through the world points of its screen point.
        const Ray corner = cam->ScreenPointToRay({700, 20, 0});
        const glm::vec3 far = cam->ScreenToWorldPoint({700, 20, 80});
        // Measured from the ray's own origin, not the camera's position: in an orthographic view
        // each ray starts at a different place on the near plane.
        const glm::vec3 toFar = glm::normalize(far - corner.origin);
        ExpectVecNear(toFar, corner.direction, 1e-4f);
        // Orthographic rays are parallel, so even one near a corner points straight forward.
        // Perspective rays spread out, hence the condition.
        if (ortho) ExpectVecNear(corner.direction, forward, 1e-5f);
    }
}

TEST_F(CameraTest, AnOrthographicCameraSeesBehindItselfWithANegativeNearPlane) {
    cam->SetOrthographic(true);
    cam->SetNearClipPlane(-15);
    cam->SetFarClipPlane(15);
    ExpectVecNear(cam->WorldToScreenPoint({0, 5, -10}), {360, 1280, -10}, 1e-2f);
    ExpectVecNear(cam->ScreenPointToRay({360, 640, 0}).origin, {0, 0, -15}, 1e-4f);
    // The camera sits unturned at the origin, so the point can be given directly in its space,
    // where z grows forward. The near plane maps to -1, as in OpenGL clip space.
    const glm::vec4 clip = cam->ProjectionMatrix() * glm::vec4(0, 0, -15, 1);
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-5f); // the near plane is the front of clip space
}

// Bad values meet two different rules. NaN, infinity and a size of 0 or less are ignored and the
// old value stays, while a finite field of view out of range is clamped: 400 becomes 179 and -1
// becomes 0.01.
TEST_F(CameraTest, SettersRefuseValuesThatBreakTheProjection) {
    cam->SetFieldOfView(NAN);
    cam->SetOrthographicSize(0);
    cam->SetOrthographicSize(-3);
    cam->SetNearClipPlane(INFINITY);
    cam->SetFarClipPlane(NAN);
    EXPECT_EQ(cam->FieldOfView(), 60.0f);
    EXPECT_EQ(cam->OrthographicSize(), 5.0f);
    EXPECT_EQ(cam->NearClipPlane(), 0.3f);
    EXPECT_EQ(cam->FarClipPlane(), 1000.0f);
    cam->SetFieldOfView(400);
    EXPECT_EQ(cam->FieldOfView(), 179.0f);
    cam->SetFieldOfView(-1);
    EXPECT_EQ(cam->FieldOfView(), 0.01f);
    cam->SetClearFlagsValue(9);
    EXPECT_EQ(cam->ClearFlags(), CameraClearFlags::Skybox);
    cam->SetClearFlagsValue(2);
    EXPECT_EQ(cam->ClearFlags(), CameraClearFlags::SolidColor);
    // Equal clip planes and a perspective near plane at 0 still give finite conversions.
    cam->SetFieldOfView(60);
    cam->SetNearClipPlane(0);
    cam->SetFarClipPlane(0);
    const glm::vec3 s = cam->WorldToScreenPoint({1, 1, 5});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    // The round trip must still be accurate, not just finite, even with both planes set to 0.
    ExpectVecNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint({100, 200, 5})), {100, 200, 5}, 1e-2f);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    EXPECT_TRUE(cam->SeesLayer(0));
    EXPECT_TRUE(cam->SeesLayer(31));
    // Bit 31 is the sign bit of an int, so this mask is negative. Layer 31 must still be found in
    // it.
    cam->SetCullingMask((1 << 5) | (1 << 31));
    EXPECT_FALSE(cam->SeesLayer(0));
    EXPECT_TRUE(cam->SeesLayer(5));
    EXPECT_TRUE(cam->SeesLayer(31));
    // Layers outside 0 to 31 have to be rejected before any shift, because shifting a 32-bit int
    // by 32 or by -1 is undefined in C++.
    EXPECT_FALSE(cam->SeesLayer(32));
    EXPECT_FALSE(cam->SeesLayer(-1));
}

// The cameras are created in the order Cam, High, Low, so the expected lists show sorting by
// depth. A disabled component and an inactive object each take a camera out of the list.
TEST_F(CameraTest, AllCamerasInDepthOrderAndTheMainCamera) {
    Camera* high = NewCamera("High");
    high->SetDepth(5);
    Camera* low = NewCamera("Low");
    low->SetDepth(-1);
    Camera* off = NewCamera("Off");
    off->SetEnabled(false);
    Camera* hidden = NewCamera("Hidden");
    hidden->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::AllCameras(engine), (std::vector<Camera*>{low, cam, high}));
    // Without an object named "Main Camera", the lowest depth.
    EXPECT_EQ(Camera::Main(engine), low);
    Camera* main = NewCamera("Main Camera");
    // The highest depth of all, so being chosen below can only be due to the object's name.
    main->SetDepth(10);
    EXPECT_EQ(Camera::Main(engine), main);
    // The name counts only while the camera is enabled. After this the choice falls back to the
    // lowest depth.
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), low);
    engine.DestroyImmediate(&low->GetSceneObject());
    EXPECT_EQ(Camera::Main(engine), cam);
    hidden->GetSceneObject().SetActive(true);
    // The reactivated camera has the same default depth as cam and comes after it, in the order
    // the two were created.
    EXPECT_EQ(Camera::AllCameras(engine), (std::vector<Camera*>{cam, hidden, high}));
}

// Uses a bare engine, since the fixture already creates a camera.
TEST(CameraNone, MainIsNullWithoutCameras) {
    Engine engine;
    EXPECT_EQ(Camera::Main(engine), nullptr);
    EXPECT_TRUE(Camera::AllCameras(engine).empty());
}

// Templates set the fields, and a copy keeps them.
TEST_F(CameraTest, RegisteredFieldsFillTheCameraAndCopiesKeepThem) {
    RegisterRenderComponents(engine.ComponentTypes());
    const ComponentType* type = engine.ComponentTypes().Find("Camera");
    ASSERT_NE(type, nullptr);
    RenderTexture* target = engine.CreateAsset<RenderTexture>("Target", 64, 32, 16);
    // Looks a field up by name and sets it through its descriptor, as a template would. A name
    // that is not registered fails the test but lets the remaining fields be set. Whole numbers
    // are passed as int64_t, fractions as double and the texture by its object id.
    auto set = [&](const char* name, FieldValue v) {
        for (const FieldDescriptor& f : type->fields)
            if (f.name == name) return f.set(*cam, v);
        ADD_FAILURE() << "no field " << name;
    };
    set("orthographic", true);
    set("fieldOfView", 45.0);
    set("orthographicSize", int64_t(3));
    set("nearClipPlane", -15.0);
    set("farClipPlane", 15.0);
    set("depth", 2.0);
    set("cullingMask", int64_t(1 << 5));
    set("clearFlags", int64_t(2));
    set("backgroundColor", glm::vec4(1, 0, 0, 1));
    set("rect", glm::vec4(0, 0, 0.5f, 1));
    set("targetTexture", ObjectRefValue{target->Id()});
    SceneObject* copy = engine.Instantiate(cam->GetSceneObject());
    ASSERT_NE(copy, nullptr);
    // The original is checked first, to show that the descriptors reached the camera, then the
    // copy, to show that nothing was lost in copying.
    for (const Camera* c : {cam, copy->GetComponent<Camera>()}) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->Orthographic());
        EXPECT_EQ(c->FieldOfView(), 45.0f);
        EXPECT_EQ(c->OrthographicSize(), 3.0f);
        EXPECT_EQ(c->NearClipPlane(), -15.0f);
        EXPECT_EQ(c->FarClipPlane(), 15.0f);
        EXPECT_EQ(c->Depth(), 2.0f);
        EXPECT_EQ(c->CullingMask(), 1 << 5);
        EXPECT_EQ(c->ClearFlags(), CameraClearFlags::SolidColor);
        EXPECT_EQ(c->BackgroundColor(), glm::vec4(1, 0, 0, 1));
        // Target and rectangle work together: the left half of the 64 x 32 texture is 32 x 32
        // pixels.
        EXPECT_EQ(c->PixelRect(), (Rect{0, 0, 32, 32}));
        // The copy refers to the same texture object and does not get one of its own.
        EXPECT_EQ(c->TargetTexture(), target);
    }
}

} // namespace
} // namespace lumbera
