// The camera rig: where a followed creature lands on the screen in both projections (worked out by hand on an
// 800 x 600 screen), the shake's strength over game time, and the rig's script members.
#include "CreatureFixture.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/scene/Transform.h"
#include "scene/EntityCamera.h"

#include <glm/geometric.hpp>

#include <cmath>

using namespace lumbera;

namespace {

void ExpectRigNear(const glm::vec3& got, const glm::vec3& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << "x";
    EXPECT_NEAR(got.y, want.y, eps) << "y";
    EXPECT_NEAR(got.z, want.z, eps) << "z";
}

// A rig "Rig" whose child "GameCamera" holds the camera (placed by the template at (0, 1, -3), perspective,
// field of view 60), and a creature "Fish" to follow.
class EntityCameraTest : public test::CreatureFixture {
protected:
    EntityCameraTest() {
        engine.Singleton<Screen>().SetSize(800, 600);
        SceneObject* rigObject = engine.CreateObject("Rig");
        SceneObject* camObject = engine.CreateObject("GameCamera", rigObject);
        camObject->GetTransform().SetLocalPosition({0, 1, -3});
        camera = camObject->AddComponent<Camera>();
        rig = rigObject->AddComponent<EntityCamera>();
        rig->Camera = camera;
        fish = engine.CreateObject("Fish");
        fish->GetTransform().SetPosition({3, 0, 4});
        engine.Step(0.02); // the rig starts
    }
    glm::vec3 OnScreen(const glm::vec3& world) const { return camera->WorldToScreenPoint(world); }

    Camera* camera = nullptr;
    EntityCamera* rig = nullptr;
    SceneObject* fish = nullptr;
};

TEST_F(EntityCameraTest, OrthographicRigFollowsItsCreatureFromAbove) {
    // Looking straight down (down angle 90): screen right is world +x, screen up world +z; size 5 shows 10
    // units over 600 pixels, 60 pixels a unit; the camera stands 2 above the creature.
    rig->SetCameraData(fish, 2, 1, 90, 0, 5);
    EXPECT_EQ(rig->m_thisTrans.Get(), &rig->GetTransform());
    EXPECT_TRUE(camera->Orthographic());
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), -15);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 15);
    ExpectRigNear(camera->GetTransform().LocalPosition(), {0, 0, 0});
    EXPECT_FLOAT_EQ(rig->m_cameraDefaultSize, 5);
    engine.Step(0.02);
    ExpectRigNear(rig->GetTransform().Position(), {3, 2, 4});
    ExpectRigNear(OnScreen({3, 0, 4}), {400, 300, 2});
    ExpectRigNear(OnScreen({4, 0, 6}), {460, 420, 2});
    // The creature swims on; the rig keeps it in the middle from the same frame on.
    fish->GetTransform().SetPosition({-1, 0.5f, 2});
    engine.Step(0.02);
    ExpectRigNear(OnScreen({-1, 0.5f, 2}), {400, 300, 2});
    ExpectRigNear(OnScreen({-2, 0.5f, 2}), {340, 300, 2});
}

TEST_F(EntityCameraTest, PerspectiveRigStandsBackByItsDistance) {
    // Type 1 then 0: the switch lays the camera out 10 back along the rig's z, the clip planes left as the
    // orthographic layout put them.
    rig->SetCameraData(fish, 0, 1, 90, 90, 10);
    rig->SetCameraProjectionType(0);
    EXPECT_FALSE(camera->Orthographic());
    ExpectRigNear(camera->GetTransform().LocalPosition(), {0, 0, -10});
    ExpectRigNear(rig->m_cameraDefaultPos, {0, 0, -10});
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), -15);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 15);
    engine.Step(0.02);
    // Down 90 and turned 90: the camera is 10 above the creature, screen up is world +x, screen right world
    // -z. A point 1 along x and 2 along z from the creature: camera x = -2, y = 1 at depth 10; with tan 30° =
    // 0.57735 and aspect 4/3, viewport x = 0.5 - 0.2 / (2 * 0.7698) = 0.37010, y = 0.5 + 0.1 / (2 * 0.57735)
    // = 0.58660.
    ExpectRigNear(camera->GetTransform().Position(), {3, 10, 4});
    ExpectRigNear(OnScreen({3, 0, 4}), {400, 300, 10});
    ExpectRigNear(OnScreen({4, 0, 6}), {296.077f, 351.962f, 10}, 2e-2f);
}

TEST_F(EntityCameraTest, PointFormPlacesTheRigButAFollowedTargetWinsNextFrame) {
    rig->SetCameraData(7, 8, 9, 1, 45, 30, 4);
    ExpectRigNear(rig->GetTransform().Position(), {7, 8, 9});
    ExpectRigNear(rig->GetTransform().LocalEulerAngles(), {45, 30, 0});
    EXPECT_FLOAT_EQ(rig->m_CameraAngle, 45);
    EXPECT_FLOAT_EQ(rig->m_CameraDistance, 4);
    engine.Step(0.02);
    ExpectRigNear(rig->GetTransform().Position(), {7, 8, 9}); // nothing followed

    rig->SetCameraData(fish, 1, 1, 45, 30, 4);
    rig->SetCameraData(7, 8, 9, 1, 45, 30, 4);
    ExpectRigNear(rig->GetTransform().Position(), {7, 8, 9});
    engine.Step(0.02);
    ExpectRigNear(rig->GetTransform().Position(), {3, 1, 4});
}

TEST_F(EntityCameraTest, UnchangedTypeStoresTheDistanceButLaysNothingOut) {
    // A fresh rig given type 0 keeps its camera where the template put it; its rest values stay zero.
    rig->SetCameraData(fish, 0, 0, 90, 0, 10);
    ExpectRigNear(camera->GetTransform().LocalPosition(), {0, 1, -3});
    ExpectRigNear(rig->m_cameraDefaultPos, {0, 0, 0});
    EXPECT_FLOAT_EQ(rig->m_CameraDistance, 10);
    // So a shake trembles around the rig's origin.
    rig->Shake(1, 2, 3);
    engine.Step(0.125);
    engine.Step(0.125);
    const auto c = float(std::cos(engine.GetTime().time * 80));
    ExpectRigNear(camera->GetTransform().LocalPosition(), c * rig->m_forcePower);

    // With type 1 set, a new distance given with type 1 again is stored, not applied.
    rig->SetCameraData(fish, 0, 1, 90, 0, 5);
    rig->SetCameraData(fish, 0, 1, 90, 0, 8);
    EXPECT_FLOAT_EQ(rig->m_CameraDistance, 8);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5);
}

TEST_F(EntityCameraTest, OrthographicShakeFadesOverTwoSecondsOfGameTime) {
    rig->SetCameraData(fish, 0, 1, 90, 0, 5);
    rig->Shake(0, 0, 0.5f);
    ExpectRigNear(rig->m_forcePower, {0, 0, -0.5f});
    // Frames of 1/8 s: each step keeps 1 - 5/8 = 0.375 of the strength; the 16th step reaches 2 s and ends it.
    engine.Step(0.125); // the end of the frame the shake started in
    float strength = -0.5f;
    for (int step = 1; step <= 16; ++step) {
        engine.Step(0.125);
        strength *= 0.375f;
        ASSERT_NEAR(rig->m_forcePower.z, strength, 1e-6f) << "step " << step;
        EXPECT_FLOAT_EQ(rig->m_forcePower.x, 0);
        const auto c = float(std::cos(engine.GetTime().time * 80));
        EXPECT_NEAR(camera->OrthographicSize(), 5 + c * strength, 1e-5f) << "step " << step;
        ExpectRigNear(camera->GetTransform().LocalPosition(), {0, 0, 0}); // only the size trembles
    }
    const float size = camera->OrthographicSize();
    engine.Step(0.125);
    EXPECT_FLOAT_EQ(rig->m_forcePower.z, strength) << "the shake is over";
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), size) << "and the size is not put back";
}

TEST_F(EntityCameraTest, ASecondShakeRestartsTheTwoSecondsWithItsOwnStrength) {
    rig->SetCameraData(fish, 0, 1, 90, 0, 5);
    rig->SetCameraProjectionType(0); // perspective: the whole position trembles
    rig->Shake(0, 0, 0.5f);
    for (int i = 0; i < 9; ++i) engine.Step(0.125);
    rig->Shake(2, -1, 0);
    ExpectRigNear(rig->m_forcePower, {-2, 1, 0});
    engine.Step(0.125);
    EXPECT_FLOAT_EQ(rig->m_forcePower.x, -2) << "the first shake stopped at once";
    glm::vec3 strength{-2, 1, 0};
    for (int step = 1; step <= 16; ++step) {
        engine.Step(0.125);
        strength *= 0.375f;
        const auto c = float(std::cos(engine.GetTime().time * 80));
        ExpectRigNear(camera->GetTransform().LocalPosition(), glm::vec3(0, 0, -5) + c * strength, 1e-5f);
    }
    engine.Step(0.125);
    ExpectRigNear(rig->m_forcePower, strength, 1e-9f);
}

TEST_F(EntityCameraTest, RigStaysWhereItWasWhenItsTargetIsDestroyed) {
    rig->SetCameraData(fish, 2, 1, 90, 0, 5);
    engine.Step(0.02);
    engine.Destroy(fish);
    engine.Step(0.02);
    engine.Step(0.02);
    ExpectRigNear(rig->GetTransform().Position(), {3, 2, 4});
}

TEST_F(EntityCameraTest, ARigWithoutACameraMovesAndSaysSoOnce) {
    rig->Camera = nullptr;
    rig->SetCameraData(fish, 2, 1, 90, 0, 5);
    rig->Shake(1, 1, 1);
    engine.Step(0.125);
    engine.Step(0.125);
    engine.Step(0.125);
    ExpectRigNear(rig->GetTransform().Position(), {3, 2, 4});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "EntityCamera on 'Rig': no camera to switch the projection of"));
}

TEST_F(EntityCameraTest, ScriptsSetTheRigUpInBothFormsAndShakeIt) {
    StartScripts();
    Lua(R"(
        local rig = SceneObject.Find("Rig"):GetComponent("EntityCamera")
        rig:SetCameraData(SceneObject.Find("Fish"), 2, 1, 90, 0, 5)
        camIsOrtho = rig.Camera.orthographic
        rig:SetCameraProjectionType(0)
        rig:Shake(0, 0, 1)
        local other = SceneObject.Find("Rig/GameCamera"):GetComponent("Camera")
        rig.Camera = other
        sameCamera = rig.Camera == other
        rig:SetCameraData(1, 2, 3, 1, 10, 20, 6)
    )");
    EXPECT_EQ(Global("camIsOrtho"), "true");
    EXPECT_EQ(Global("sameCamera"), "true");
    ExpectRigNear(rig->GetTransform().Position(), {1, 2, 3});
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 6);
    ExpectRigNear(rig->m_forcePower, {0, 0, -1});
    EXPECT_NE(ErrorOf(R"(SceneObject.Find("Rig"):GetComponent("EntityCamera"):SetCameraData("x"))"), "");
}

} // namespace
