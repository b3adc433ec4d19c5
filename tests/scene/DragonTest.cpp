// The steered dragon, the gun showcase and the lobby background on the manual clock, over real skeleton files
// and templates.
#include "FigureFixture.h"
#include "backends/Gles3RenderDevice.h"
#include "content/ResourceMgr.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "scene/DragonAnimcontroll.h"
#include "scene/DragonBullet3d.h"
#include "scene/MainLobbyAnim.h"
#include "scene/SpineSkinControll.h"
#include "ui/BgTextrue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

namespace lumbera {
namespace {

// Both skeletons use the same data in different skins. Cloak2 starts at y 1 and z 2, so a slide
// that touched more than x would show.
const char* kDragon =
    R"({ "name": "Dragon", "components": [ { "type": "Transform" }, { "type": "DragonAnimcontroll" } ],
  "children": [
    { "name": "gunInfo_plane", "components": [ { "type": "Transform" },
        { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Dragon" }, "initialSkinName": "red" } } ] },
    { "name": "SpineActor", "components": [ { "type": "Transform" },
        { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Dragon" }, "initialSkinName": "green" } } ],
      "children": [ { "name": "Cloak1", "components": [ { "type": "Transform" } ] },
                    { "name": "Cloak2", "components": [ { "type": "Transform", "fields": { "localPosition": [0, 1, 2] } } ] } ] } ] })";

class DragonTest : public test::FigureFixture {
protected:
    void SetUp() override {
        Template("Dragon", kDragon);
        Boot();
    }
};

TEST_F(DragonTest, TheDragonTakesItsSkeletonsAndCloakWhenCreated) {
    SceneObject* o = Spawn("Dragon");
    auto* d = o->GetComponent<DragonAnimcontroll>();
    // Each skeleton has its own slot: 0 is the plane, 1 the actor. One that is not found stays as
    // a null entry instead of shortening the list, so the indices used in the tests below hold.
    ASSERT_EQ(d->_Animator.size(), 3u);
    EXPECT_EQ(d->_Animator[0].Get(), o->Find("gunInfo_plane")->GetComponent<SkeletonAnimation>());
    EXPECT_EQ(d->_Animator[1].Get(), o->Find("SpineActor")->GetComponent<SkeletonAnimation>());
    EXPECT_EQ(d->_Animator[2].Get(), nullptr);
    ASSERT_EQ(d->pifeng.size(), 2u);
    EXPECT_EQ(d->pifeng[1]->GetSceneObject().Name(), "Cloak2");
    // The first wait is already drawn on creation, before any step.
    EXPECT_GE(d->switchIdleTime, 3.0f);
    EXPECT_LE(d->switchIdleTime, 5.0f);

    // Steering an object without any of the expected children must only log a warning that names
    // the missing child.
    SceneObject* lone = engine.CreateObject("Lone");
    lone->AddComponent<DragonAnimcontroll>()->setFlyDir(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DragonAnimcontroll on 'Lone': no child 'SpineActor'"));
}

TEST_F(DragonTest, SteeringPlaysEachDirectionOnceAndIdleAlternatesFromPhaseZero) {
    SceneObject* o = Spawn("Dragon");
    auto* d = o->GetComponent<DragonAnimcontroll>();
    SkeletonAnimation* actor = d->_Animator[1].Get();
    SkeletonAnimation* plane = d->_Animator[0].Get();
    // This loads a second dragon and steers that one. It exercises the script binding without
    // touching `d`, whose first steering comes below.
    Lua("dragon = ResourceMgr.Instance:LoadGameObject('figures', 'Dragon'):GetComponent('DragonAnimcontroll')");
    Lua("dragon:setFlyDir(1)");

    d->setFlyDir(1);
    EXPECT_EQ(Playing(actor), "right");
    EXPECT_EQ(Playing(plane), "right");
    engine.Step(0.02);
    // No step is taken between this reading and the comparison, so the two times must be exactly
    // equal; a restart would put the track back to 0.
    const float played = actor->AnimationState()->GetCurrent(0)->trackTime;
    EXPECT_GT(played, 0.0f);
    d->setFlyDir(1);
    EXPECT_EQ(actor->AnimationState()->GetCurrent(0)->trackTime, played) << "the same direction is not restarted";

    // Flying freezes the idle timer.
    const float frozen = d->switchIdleTime;
    // 300 steps of 0.02 s are 6 s, longer than the longest wait of 5 s, so a timer that still ran
    // would have switched the animation.
    for (int i = 0; i < 300; ++i) engine.Step(0.02);
    EXPECT_EQ(d->switchIdleTime, frozen);
    EXPECT_EQ(Playing(actor), "right");

    d->setFlyDir(-1);
    EXPECT_EQ(Playing(actor), "left");
    d->setFlyDir(0);
    EXPECT_EQ(Playing(actor), "walk2") << "back to idle at once";
    EXPECT_EQ(d->movedir, 0);
    // Then "walk" when the timer runs out, then "walk2" again, each after 3 to 5 s.
    for (const char* next : {"walk", "walk2", "walk"}) {
        // The wait is read before stepping, because after the switch the field holds the next
        // wait.
        const float wait = d->switchIdleTime;
        EXPECT_GE(wait, 3.0f);
        EXPECT_LE(wait, 5.0f);
        int frames = 0;
        // The cap of 300 frames, 6 s, lies beyond the longest wait, so a switch that never comes
        // fails the test instead of hanging it.
        while (Playing(actor) != next && frames < 300) {
            engine.Step(0.02);
            ++frames;
        }
        EXPECT_EQ(Playing(actor), next);
        // The switch falls on a whole frame, so it may come up to 0.02 s after the wait, plus
        // rounding. A wait of 4.13 s, for instance, ends on frame 207, at 4.14 s.
        EXPECT_NEAR(frames * 0.02, wait, 0.021) << next;
    }
}

TEST_F(DragonTest, CloakPiecesSlideToTheFlightSideAndStopExactly) {
    SceneObject* o = Spawn("Dragon");
    auto* d = o->GetComponent<DragonAnimcontroll>();
    Transform& c1 = o->Find("SpineActor/Cloak1")->GetTransform();
    Transform& c2 = o->Find("SpineActor/Cloak2")->GetTransform();
    d->setFlyDir(1);
    // The sign of the direction picks the side: 1 gives 0.12, -1 gives -0.12 and 0 brings the
    // pieces back to the middle.
    EXPECT_FLOAT_EQ(d->pifengTargetX, 0.12f);
    engine.Step(0.02);
    // The pieces move 3 units a second: 0.06 in one step of 0.02 s, so the 0.12 takes two.
    EXPECT_NEAR(c1.LocalPosition().x, 0.06f, 1e-6f);
    engine.Step(0.02);
    EXPECT_EQ(c1.LocalPosition().x, 0.12f) << "there in 0.04 s";
    engine.Step(0.02);
    EXPECT_EQ(c1.LocalPosition().x, 0.12f) << "and stays";
    EXPECT_EQ(c2.LocalPosition(), glm::vec3(0.12f, 1, 2)) << "y and z kept";

    d->setFlyDir(-1);
    engine.Step(0.05); // 0.15 of the 0.24 to go
    // 0.12 less 0.15 is -0.03.
    EXPECT_NEAR(c1.LocalPosition().x, -0.03f, 1e-6f);
    engine.Step(0.05);
    // Another 0.15 would reach -0.18. The piece is set on the target itself, so the comparison can
    // be exact.
    EXPECT_EQ(c1.LocalPosition().x, -0.12f) << "a step past the target ends on it";
    d->setFlyDir(0);
    EXPECT_EQ(d->pifengTargetX, 0.0f);
    // The way back takes two steps, and the other three must not move the piece off 0.
    for (int i = 0; i < 5; ++i) engine.Step(0.02);
    EXPECT_EQ(c1.LocalPosition().x, 0.0f);
}

class ShowcaseTest : public test::FigureFixture {
protected:
    // The RawImage is added before the DragonBullet3d, which loads its showcase as it is added and
    // links the image of its own object. The tests check both without a step in between.
    void SetUp() override {
        Boot();
        SceneObject* canvasObject = engine.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
        holder = engine.CreateObject("GunSelect", canvasObject);
        auto* rect = holder->AddComponent<RectTransform>();
        // Anchors from 0 to 1 stretch the image over the whole canvas, so the picture test can
        // read the showcase's colour close to the frame's corners.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        image = holder->AddComponent<RawImage>();
        showcase = holder->AddComponent<DragonBullet3d>();
    }
    SceneObject* holder = nullptr;
    RawImage* image = nullptr;
    DragonBullet3d* showcase = nullptr;
};

TEST_F(ShowcaseTest, TheShowcaseIsLoadedFarAwayAndShownInTheRawImage) {
    SceneObject* scene = showcase->UI3DGunSelect.Get();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetTransform().Position(), glm::vec3(3000, 0, 0));
    ASSERT_NE(showcase->bgTextrue.Get(), nullptr);
    EXPECT_EQ(showcase->bgTextrue->GetSceneObject().Name(), "ShowCamera");
    EXPECT_EQ(showcase->image.Get(), image);
    // The image shows the very texture that the showcase's camera object provides, not a copy.
    EXPECT_EQ(image->GetTexture(), showcase->bgTextrue->getBgTexture());
    EXPECT_NE(image->GetTexture(), nullptr);

    // A Ref reads as null once its object is destroyed, so it can still be asked after the holder
    // is gone, where a plain pointer could not.
    Ref<SceneObject> kept(scene);
    engine.Destroy(holder);
    // Destroy is not immediate; the step carries it out.
    engine.Step(0.02);
    EXPECT_EQ(kept.Get(), nullptr) << "the showcase goes with the component";
}

TEST_F(ShowcaseTest, OneDragonIsShownAtATimeAndItsSkinsAreReachable) {
    SceneObject* scene = showcase->UI3DGunSelect.Get();
    ASSERT_NE(scene, nullptr);
    Lua(R"lua(
        local gs = SceneObject.Find('Canvas/GunSelect'):GetComponent('DragonBullet3d')
        gs:initDragon(3, 5)
        gs:dragonActive(2)
        pilotSkin = gs:getActorSkin('Pilot') ~= nil
        noSkin = gs:getActorSkin('Nobody') == nil
        sameScene = gs.UI3DGunSelect ~= nil
    )lua");
    // Both ends of the range 3 to 5 count, so there are three dragons.
    ASSERT_EQ(showcase->dragonList.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(showcase->dragonList[size_t(i)]->Name(), "Dragon_" + std::to_string(3 + i));
    EXPECT_FALSE(scene->Find("Dragon_3")->ActiveSelf());
    EXPECT_TRUE(scene->Find("Dragon_4")->ActiveSelf());
    EXPECT_FALSE(scene->Find("Dragon_5")->ActiveSelf());
    // dragonActive counts from 1 within the list and not by the number in the name: 2 shows
    // Dragon_4, stored as index 1.
    EXPECT_EQ(showcase->activeDragonIndex, 1);
    EXPECT_EQ(Global("pilotSkin"), "true");
    EXPECT_EQ(Global("noSkin"), "true");
    EXPECT_EQ(Global("sameScene"), "true");
    // The active skeletons walk: the dragon shown and the pilot.
    ASSERT_EQ(showcase->_Animator.size(), 2u);
    EXPECT_EQ(Playing(showcase->_Animator[0].Get()), "walk");

    showcase->dragonActive(3);
    EXPECT_FALSE(scene->Find("Dragon_4")->ActiveSelf());
    EXPECT_TRUE(scene->Find("Dragon_5")->ActiveSelf());
    // Clearing the log ties the warning below to the next call.
    log.Clear();
    // 4 is one past the end of the list. The call warns and leaves the dragon shown before as it
    // is.
    showcase->dragonActive(4);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no dragon 4 among 3"));
    EXPECT_TRUE(scene->Find("Dragon_5")->ActiveSelf());
    EXPECT_EQ(showcase->getActorSkin("Pilot"), scene->Find("Pilot")->GetComponent<SpineSkinControll>());

    // The walk alternates like the steered dragon's idle, from phase 0: "walk" again first, then "walk2".
    SkeletonAnimation* shown = showcase->_Animator[0].Get();
    EXPECT_EQ(showcase->switchIdleTime, 3.0f);
    // 155 steps are 3.1 s, just past the first wait of 3 s. "walk" was playing already, so its
    // name cannot show the switch; the track time can, as it would be near 3.1 without a restart.
    for (int i = 0; i < 155; ++i) engine.Step(0.02);
    EXPECT_EQ(showcase->movedir, 2);
    EXPECT_EQ(Playing(shown), "walk");
    EXPECT_LT(shown->AnimationState()->GetCurrent(0)->trackTime, 0.1f) << "restarted at 3 s";
    // 260 steps allow 5.2 s, more than the longest wait.
    for (int i = 0; i < 260 && Playing(shown) == "walk"; ++i) engine.Step(0.02);
    EXPECT_EQ(Playing(shown), "walk2");
    EXPECT_EQ(showcase->movedir, 0);
}

TEST_F(ShowcaseTest, TheShowcaseCamerasPictureReachesTheRawImage) {
    std::string why;
    std::unique_ptr<IRenderDevice> device = OpenHeadlessRenderDevice(720, 1280, why);
    // A machine that cannot draw without a window skips this test instead of failing it.
    if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
    showcase->initDragon(3, 5);
    showcase->dragonActive(1); // the red one, 2 units wide in a view 4 units high: the middle half
    // The step comes before the drawing, so the frame shows the scene after the dragon was made
    // active.
    engine.Step(0.02);
    FrameDrawer drawer(*device);
    ASSERT_TRUE(drawer.Draw(engine, why)) << why;
    PixelImage frame = device->ReadPixels();
    // Takes y from the top, while the image's rows start at the bottom: in a frame 1280 high, y =
    // 20 reads row 1259. Four bytes make a pixel, and alpha is left out.
    auto at = [&](int x, int y) {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(360, 640), (std::array<int, 3>{255, 0, 0})) << "the dragon in the middle";
    // Opposite corners are read, so a picture covering only part of the frame would not pass.
    EXPECT_EQ(at(20, 20), (std::array<int, 3>{0, 0, 255})) << "the showcase's clear colour at the edge";
    EXPECT_EQ(at(700, 1260), (std::array<int, 3>{0, 0, 255}));
}

// Without the showcase's bundle the component stays usable and says why there is nothing to show.
class ShowcaseMissingTest : public test::FigureFixture {};

TEST_F(ShowcaseMissingTest, NoShowcaseIsOneWarningAndEveryMemberStaysSafe) {
    Boot();
    // The bundle file is removed after Boot and before the component is added, because adding it
    // is what loads the showcase.
    std::filesystem::remove(package.Path() / "StreamingAssets" / "ui" / "ui3dgunselect");
    SceneObject* o = engine.CreateObject("GunSelect");
    o->AddComponent<RawImage>();
    auto* showcase = o->AddComponent<DragonBullet3d>();
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "DragonBullet3d on 'GunSelect': no 'UI3DGunSelect' in bundle 'UI/UI3DGunSelect'"));
    EXPECT_EQ(showcase->UI3DGunSelect.Get(), nullptr);
    showcase->initDragon(3, 5);
    // The list gets its three entries even with no showcase, so dragonActive(1) is in range though
    // there is nothing to show.
    EXPECT_EQ(showcase->dragonList.size(), 3u);
    showcase->dragonActive(1);
    EXPECT_EQ(showcase->getActorSkin("Pilot"), nullptr);
    // 6 s is longer than any wait of the walk timer, so it runs out at least once with no skeleton
    // to play on.
    for (int i = 0; i < 300; ++i) engine.Step(0.02);
    engine.Destroy(o);
    engine.Step(0.02);
}

class LobbyTest : public test::FigureFixture {
protected:
    void SetUp() override { Boot(); }
    // The graphic gets its skeleton data and its "idle" before the MainLobbyAnim is added, since
    // that component drives it. Each call points `graphic` at the new lobby's; once that lobby is
    // destroyed the pointer must not be used until the next call.
    MainLobbyAnim* MakeLobby() {
        SceneObject* o = engine.CreateObject("Lobby");
        o->AddComponent<RectTransform>();
        auto* g = o->AddComponent<SkeletonGraphic>();
        g->SetSkeletonData(ResourceMgr::Instance(engine).LoadAsset<SkeletonData>("figures", "Dragon"));
        g->SetAnimationName("idle");
        graphic = g;
        return o->AddComponent<MainLobbyAnim>();
    }
    std::string Current() {
        SkeletonTrackEntry* e = graphic->AnimationState()->GetCurrent(0);
        return e ? e->AnimationName() : "";
    }
    SkeletonGraphic* graphic = nullptr;
};

TEST_F(LobbyTest, TheLobbyFliesAfterAWholeSevenToFourteenSecondsForFiveSeconds) {
    // Several seeds are tried, because a single draw could meet the limits by chance.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        engine.GetRandom().Seed(seed);
        MainLobbyAnim* lobby = MakeLobby();
        engine.Step(0.02); // starts it; its first frame counts down too
        // The first frame has already taken its 0.02 s off the timer. Adding it back gives the
        // drawn time, which must be whole: 8.98 stands for 9.
        const float first = lobby->bg1Time + 0.02f;
        EXPECT_EQ(first, std::round(first)) << seed;
        EXPECT_GE(first, 7.0f);
        EXPECT_LE(first, 14.0f);
        EXPECT_EQ(lobby->_AnimatorGr.Get(), graphic);
        // The count starts at 1 for the step taken above. The cap of 800 frames is 16 s, beyond
        // the longest wait of 14 s.
        int frames = 1;
        while (Current() != "feilong1" && frames < 800) {
            engine.Step(0.02);
            ++frames;
        }
        EXPECT_NEAR(frames * 0.02, first, 0.021) << seed;
        // The flight plays once, while "idle" loops; bgAnim is 2 during the flight and 1 after it.
        EXPECT_FALSE(graphic->AnimationState()->GetCurrent(0)->loop);
        EXPECT_EQ(lobby->bgAnim, 2);
        int flying = 0;
        // The cap of 400 frames is 8 s, so a flight that does not end at 5 s fails the checks
        // below instead of hanging.
        while (Current() == "feilong1" && flying < 400) {
            engine.Step(0.02);
            ++flying;
        }
        EXPECT_EQ(Current(), "idle");
        EXPECT_TRUE(graphic->AnimationState()->GetCurrent(0)->loop);
        EXPECT_NEAR(flying * 0.02, 5.0, 0.021);
        EXPECT_EQ(lobby->bgAnim, 1);
        // The lobby is removed at once, so the next seed's lobby runs alone.
        engine.DestroyImmediate(&lobby->GetSceneObject());
    }
}

} // namespace
} // namespace lumbera
