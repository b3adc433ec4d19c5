// The scene's small animators on the manual clock: material colour flashes, spinning, the scenery conveyor and
// the ground's heights, from code, from packed templates and from Lua.
#include "CreatureFixture.h"

#include "engine/assets/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "scene/RotateSelf.h"
#include "scene/SceneBgMove.h"
#include "scene/SceneData.h"
#include "scene/TweenMaterialColor.h"

#include <glm/gtc/quaternion.hpp>

using namespace lumbera;
using lumbera::test::CreatureFixture;

namespace {

constexpr const char* kRimProperty = "_RimColor";

// Each channel is compared within 1e-4, because the eased colours come out of float arithmetic;
// the message names the moment and the channel that failed.
void ExpectFlashColor(const glm::vec4& got, const glm::vec4& want, const char* when) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << when << ", channel " << i;
}

// A quaternion and its negation describe the same rotation, so the absolute value of the dot
// product is held against 1. Both arguments must be unit quaternions, or the product says nothing
// about the angle.
void ExpectSameRotation(const glm::quat& got, const glm::quat& want) {
    EXPECT_NEAR(std::abs(glm::dot(got, want)), 1.0f, 1e-5) << "rotations differ";
}

// The Creature() declared here hides the fixture's Creature(name, content): it builds the objects
// directly in the engine, without writing or packing content.
class AnimatorsTest : public CreatureFixture {
protected:
    // A creature whose body has a skinned renderer of a material with a grey rim colour.
    SceneObject* Creature() {
        SceneObject* fish = engine.CreateObject("Fish");
        SceneObject* body = engine.CreateObject("Body", fish);
        shared = engine.CreateAsset<Material>("Skin");
        shared->SetColor(kRimProperty, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
        body->AddComponent<SkinnedMeshRenderer>()->SetSharedMaterial(shared);
        return fish;
    }
    // Reads the renderer's own material, which the flash changes, not the shared one. It takes the
    // first child, so "Body" must stay first; tests that add more children do so after Creature().
    static glm::vec4 RimOf(SceneObject* fish) {
        return fish->Child(0)->GetComponent<SkinnedMeshRenderer>()->OwnMaterial()->GetColor(kRimProperty);
    }
    Material* shared = nullptr;
};

TEST_F(AnimatorsTest, FlashGoesToTheColourAndBackWithTheDefaultEase) {
    SceneObject* fish = Creature();
    auto* flash = fish->AddComponent<TweenMaterialColor>();
    // The last argument is the time of one leg: 0.25 s to the colour and 0.25 s back, 0.5 s for
    // the whole flash.
    flash->Init(kRimProperty, 1, 0, 0, 0.25f); // times exact in binary, so the flash ends on a step
    EXPECT_EQ(flash->m_sequenceCount, 1);
    // OutQuad: half the time gives three quarters of the way.
    struct Case {
        double step;
        glm::vec4 want;
        const char* when;
    };
    // The steps add up, so the rows are read at 0.125, 0.25, 0.375 and 0.5 s. Halfway through a
    // leg the ease gives 1 - 0.5 * 0.5 = 0.75: red goes from 0.2 to 0.2 + 0.75 * 0.8 = 0.8 and
    // green falls to 0.05. On the way back red is 1 - 0.75 * 0.8 = 0.4 and green 0.75 * 0.2 =
    // 0.15.
    const Case cases[] = {
        {0.125, {0.8f, 0.05f, 0.05f, 1}, "half way there"},
        {0.125, {1, 0, 0, 1}, "there"},
        {0.125, {0.4f, 0.15f, 0.15f, 1}, "half way back"},
        {0.125, {0.2f, 0.2f, 0.2f, 1}, "back"},
    };
    for (const Case& c : cases) {
        engine.Step(c.step);
        ExpectFlashColor(RimOf(fish), c.want, c.when);
    }
    // The count of running flashes falls back to 0 when the return leg ends, which is what lets a
    // later Init start.
    EXPECT_EQ(flash->m_sequenceCount, 0);
    // The flash must leave the shared material alone, or each object using it would change colour
    // too.
    ExpectFlashColor(shared->GetColor(kRimProperty), {0.2f, 0.2f, 0.2f, 1}, "the shared material");
    ASSERT_EQ(flash->m_materials.size(), 1u);
    // The recorded colour is the one from before the flash, since that is where the return leg has
    // to end.
    ExpectFlashColor(flash->m_materialColor.begin()->second, {0.2f, 0.2f, 0.2f, 1}, "the recorded colour");
}

TEST_F(AnimatorsTest, RequestWhileAFlashRunsIsIgnoredAndTheNextOneAfterIsTaken) {
    SceneObject* fish = Creature();
    auto* flash = fish->AddComponent<TweenMaterialColor>();
    flash->Init(kRimProperty, 1, 0, 0, 0.25f); // times exact in binary, so the flash ends on a step
    engine.Step(0.125);
    // This request comes 0.125 s into the first flash. It is dropped, not queued, so the count
    // stays 1.
    flash->Init(kRimProperty, 0, 1, 0, 0.25f);
    EXPECT_EQ(flash->m_sequenceCount, 1);
    // At 0.25 s the first flash is at its peak. Pure red shows that the green request left no
    // trace in it.
    engine.Step(0.125);
    ExpectFlashColor(RimOf(fish), {1, 0, 0, 1}, "the first flash's colour");
    // The return leg takes this last 0.25 s. The next Init has to wait for it, because a request
    // is ignored while the count is not 0.
    engine.Step(0.25);
    EXPECT_EQ(flash->m_sequenceCount, 0);
    flash->Init(kRimProperty, 0, 1, 0, 0.25f);
    engine.Step(0.25);
    ExpectFlashColor(RimOf(fish), {0, 1, 0, 1}, "the later request's colour");
}

TEST_F(AnimatorsTest, OnlyActiveSkinnedRenderersWithThePropertyAreCollected) {
    SceneObject* fish = Creature();
    SceneObject* hidden = engine.CreateObject("Hidden", fish);
    hidden->AddComponent<SkinnedMeshRenderer>()->SetSharedMaterial(shared);
    // This renderer's material does have the property, so being inactive is the one thing that
    // keeps it out. "Plain" is the opposite case: active, but without the property.
    hidden->SetActive(false);
    SceneObject* plain = engine.CreateObject("Plain", fish);
    plain->AddComponent<SkinnedMeshRenderer>()->SetSharedMaterial(engine.CreateAsset<Material>("NoRim"));
    auto* flash = fish->AddComponent<TweenMaterialColor>();
    flash->Init(kRimProperty, 1, 0, 0, 0.3f);
    EXPECT_EQ(flash->m_materials.size(), 1u);
    EXPECT_EQ(flash->m_sequenceCount, 1);
    // Looking for the property must not add it to a material that lacks it.
    EXPECT_FALSE(plain->GetComponent<SkinnedMeshRenderer>()->OwnMaterial()->HasProperty(kRimProperty));
}

TEST_F(AnimatorsTest, ObjectWithoutMaterialsDoesNothingAndTakesTheNextCall) {
    SceneObject* rock = engine.CreateObject("Rock");
    auto* flash = rock->AddComponent<TweenMaterialColor>();
    flash->Init(kRimProperty, 1, 0, 0, 0.3f);
    // With nothing to animate the count has to stay 0: no flash would ever end to bring it down
    // again, and each later Init would be ignored.
    EXPECT_EQ(flash->m_sequenceCount, 0);
    EXPECT_EQ(flash->m_colorProperty, kRimProperty);
    flash->Init(kRimProperty, 1, 0, 0, 0.3f);
    EXPECT_EQ(flash->m_sequenceCount, 0);
}

TEST_F(AnimatorsTest, MaterialDestroyedMidFlashStillLetsTheFlashEnd) {
    SceneObject* fish = Creature();
    auto* flash = fish->AddComponent<TweenMaterialColor>();
    flash->Init(kRimProperty, 1, 0, 0, 0.3f);
    engine.Step(0.1);
    // The renderer's own material goes 0.1 s into a flash of 0.6 s, while the animation still has
    // steps to write to it.
    engine.DestroyImmediate(fish->Child(0)->GetComponent<SkinnedMeshRenderer>()->OwnMaterial());
    // This reaches 0.7 s, past the end at 0.6 s, so the flash must have finished with its material
    // gone.
    engine.Step(0.6);
    EXPECT_EQ(flash->m_sequenceCount, 0) << "a lost material must not block later flashes";
}

TEST_F(AnimatorsTest, RotateSelfTurnsAboutItsOwnOrTheWorldsAxes) {
    // The quarter turn about Y makes the parent's X axis differ from the world's. Without it, both
    // spaces would give the same result and the test could not tell them apart.
    const glm::quat parentTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    for (RotateSpace space : {RotateSpace::Self, RotateSpace::World}) {
        SceneObject* parent = engine.CreateObject("Parent");
        parent->GetTransform().SetRotation(parentTurn);
        SceneObject* wheel = engine.CreateObject("Wheel", parent);
        auto* rotate = wheel->AddComponent<RotateSelf>();
        rotate->RotateAxis = {1, 0, 0};
        // 90 degrees a second over two steps of 0.25 s is 45 degrees, the angle of `turn`; two
        // steps also show that the rotation accumulates.
        rotate->Speed = 90;
        rotate->RelativeTo = space;
        engine.Step(0.25);
        engine.Step(0.25);
        // About its own axis the wheel's local rotation is just the turn. About the world's axis
        // the turn is multiplied on the left of the parent's rotation, so it is applied after it,
        // and only the world rotation shows it simply.
        if (space == RotateSpace::Self)
            ExpectSameRotation(wheel->GetTransform().LocalRotation(), turn);
        else
            ExpectSameRotation(wheel->GetTransform().Rotation(), turn * parentTurn);
    }
}

TEST_F(AnimatorsTest, ConveyorPlacesItsSegmentsAndWrapsDroppingTheOvershoot) {
    SceneObject* bg = engine.CreateObject("Bg");
    // The segments begin off the line, so the zeros expected below show that the conveyor sets x
    // and y itself.
    for (const char* name : {"obj_1", "obj_2", "obj_3"})
        engine.CreateObject(name, bg)->GetTransform().SetLocalPosition({5, 7, 1});
    auto* move = bg->AddComponent<SceneBgMove>();
    // A step of no length lets the component find and place its segments without moving them.
    engine.Step(0);
    ASSERT_EQ(move->bulidObj.size(), 3u);
    const float starts[] = {2400, 0, -2400};
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 p = move->bulidObj[i]->LocalPosition();
        EXPECT_EQ(p, glm::vec3(0, 0, starts[i])) << "segment " << i;
    }
    // With the defaults (10 per second), 0.02 s moves 0.2: the one at -3599.9 passes -3600 and re-enters at 3600.
    move->bulidObj[2]->SetLocalPosition({3, 4, -3599.9f});
    // x and y are set off the line again: a move must bring them back to 0 and not only change z.
    move->bulidObj[1]->SetLocalPosition({3, 4, 100});
    engine.Step(0.02);
    // -3599.9 - 0.2 is -3600.1, which is below the limit. The segment lands on exactly 3600, not
    // 3599.9: the 0.1 of overshoot is dropped, so the exact comparison holds.
    EXPECT_EQ(move->bulidObj[2]->LocalPosition(), glm::vec3(0, 0, 3600));
    EXPECT_NEAR(move->bulidObj[1]->LocalPosition().z, 99.8f, 1e-3);
    EXPECT_EQ(move->bulidObj[1]->LocalPosition().x, 0.0f);
}

TEST_F(AnimatorsTest, ConveyorFromATemplateWithItsOwnSpeedAndSize) {
    content.Write("Scenery/bg/Bg.template.json", R"({"name": "Bg", "components": [
        {"type": "SceneBgMove", "fields": {"speed": 50, "mapSize": 100}},
        {"type": "RotateSelf", "fields": {"RotateAxis": [0, 0, 1], "Speed": 180, "RelativeTo": 0}}],
        "children": [{"name": "obj_1"}, {"name": "obj_2"}, {"name": "obj_3"}]})");
    // The folder "Scenery/bg" packs as the lower-case bundle "scenery/bg", so the load uses that
    // name.
    SceneObject* bg = PackedTemplate("scenery/bg", "Bg");
    ASSERT_NE(bg, nullptr);
    engine.Step(0);
    auto* move = bg->GetComponent<SceneBgMove>();
    ASSERT_EQ(move->bulidObj.size(), 3u);
    // The first segment starts one mapSize ahead, here 100, as it starts at 2400 with the default.
    // The wrap limit is one and a half sizes: 150 here, 3600 there.
    EXPECT_EQ(move->bulidObj[0]->LocalPosition().z, 100.0f);
    // 0.5 s at 50 moves 25: -100 becomes -125, then -150 stays (not below), then -175 wraps to 150.
    const float third[] = {-125, -150, 150};
    for (float want : third) {
        engine.Step(0.5);
        EXPECT_NEAR(move->bulidObj[2]->LocalPosition().z, want, 1e-3);
    }
    // Three steps of 0.5 s at 180 degrees a second make 270; the zero step at the start adds
    // nothing.
    ExpectSameRotation(bg->GetTransform().Rotation(), glm::angleAxis(glm::radians(270.0f), glm::vec3(0, 0, 1)));
}

TEST_F(AnimatorsTest, GetHeightSamplesTheTerrainOrAnswersZero) {
    auto* data = engine.CreateObject("Scene")->AddComponent<SceneData>();
    // No terrain is assigned yet, and the answer is 0 rather than a failure.
    EXPECT_EQ(data->GetHeight(3, 4), 0.0f);
    auto* ground = engine.CreateObject("Ground")->AddComponent<Terrain>();
    ground->GetSceneObject().GetTransform().SetPosition({-10, 5, -10});
    // A resolution of 2 means two samples a side, so SetHeights takes four values, one per corner,
    // as fractions of the size's y.
    ground->SetHeightmapResolution(2);
    ground->SetSize({20, 8, 20});
    ground->SetHeights({0, 1, 0, 0.5f}); // corners (-10,-10), (10,-10), (-10,10), (10,10)
    data->Terrain = ground;
    // The corner's fraction 1 times the height 8 gives 8. The terrain stands at y = 5 and that is
    // not added, so the answer is measured from its base.
    EXPECT_FLOAT_EQ(data->GetHeight(10, -10), 8.0f);
    EXPECT_FLOAT_EQ(data->GetHeight(0, 0), 3.0f); // the mean of 0, 8, 0 and 4
}

TEST_F(AnimatorsTest, ScriptsFlashAndAskHeights) {
    SceneObject* fish = Creature();
    fish->AddComponent<TweenMaterialColor>();
    engine.CreateObject("Scene")->AddComponent<SceneData>();
    auto* ground = engine.CreateObject("Ground")->AddComponent<Terrain>();
    ground->SetHeightmapResolution(2);
    ground->SetSize({10, 6, 10});
    ground->SetHeights({1, 1, 1, 1});
    // The objects are built first and the script host is started before the first Lua() call.
    StartScripts();
    Lua(R"(
        local fish = SceneObject.Find("Fish")
        fish:GetComponent("TweenMaterialColor"):Init("_RimColor", 0, 0, 1, 0.2)
        local data = SceneObject.Find("Scene"):GetComponent("SceneData")
        noTerrain = data.Terrain == nil
        flat = data:GetHeight(1, 2) == 0
        data.Terrain = SceneObject.Find("Ground"):GetComponent("Terrain")
        height = data:GetHeight(1, 2)
    )");
    EXPECT_EQ(Global("noTerrain"), "true");
    EXPECT_EQ(Global("flat"), "true");
    // Only the first character is compared, so the number passes whether Lua prints it as 6 or
    // 6.0.
    EXPECT_EQ(Global("height").value_or("").substr(0, 1), "6");
    // The script asked for legs of 0.2 s, so this step ends at the peak of the flash, where the
    // colour is the requested blue.
    engine.Step(0.2);
    ExpectFlashColor(RimOf(fish), {0, 0, 1, 1}, "the script's colour");
}

} // namespace
