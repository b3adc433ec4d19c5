// The entity's one animation interface over an animator or a clip list, as a packed creature template gives it.
#include "CreatureFixture.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/scene/SceneObject.h"
#include "scene/MonoEntity.h"

using namespace lumbera;
using lumbera::test::CreatureContent;
using lumbera::test::CreatureFixture;

namespace {

// Adds nothing to the fixture but a suite name. The tests compare what the entity answers with the
// state of the animator or clip list behind it, reached through AnimatorOf() and ClipsOf().
class MonoEntityTest : public CreatureFixture {};

TEST_F(MonoEntityTest, BothComponentsSetOnlyTheAnimatorPlays) {
    CreatureContent both;
    // The animator is there by default, so switching the clip list on gives the creature both
    // components; the clip-list tests below switch the animator off.
    both.clipList = true;
    SceneObject* fish = Creature("both", both);
    ASSERT_NE(fish, nullptr);
    MonoEntity& e = *EntityOf(fish);
    ASSERT_TRUE(e.EntityAnim && e.EntityAnim2);
    engine.Step(0.1);
    EXPECT_TRUE(e.NowAnimIs("idle"));
    e.PlayAnim("action1");
    engine.Step(0.25);
    EXPECT_TRUE(e.NowAnimIs("action1"));
    EXPECT_TRUE(AnimatorOf(fish)->GetCurrentAnimatorStateInfo(0).IsName("action1"));
    EXPECT_FALSE(ClipsOf(fish)->IsPlaying("action1"));
    // The time counts from PlayAnim(): the 0.1 stepped earlier in "idle" is not part of it.
    EXPECT_NEAR(e.NowAnimTime(), 0.25, 1e-4);
    // Triggers and cross-fades reach the animator too.
    e.SetAnimTrigger("hurt1", true);
    // Read back with no engine step in between, so no transition can use up the trigger first.
    EXPECT_TRUE(AnimatorOf(fish)->GetBool("hurt1"));
    e.SetAnimTrigger("hurt1", false);
    EXPECT_FALSE(AnimatorOf(fish)->GetBool("hurt1"));
    e.CrossFadeAnim("die", 0.5f);
    // A step of 0.1 leaves the fade of 0.5 unfinished, so "die" is still the next state and not
    // yet the current one.
    engine.Step(0.1);
    EXPECT_TRUE(AnimatorOf(fish)->IsInTransition(0));
    EXPECT_TRUE(AnimatorOf(fish)->GetNextAnimatorStateInfo(0).IsName("die"));
}

TEST_F(MonoEntityTest, HasAnimAsksLayerZeroThroughTheEnginesHashCache) {
    SceneObject* fish = Creature("plain");
    MonoEntity& e = *EntityOf(fish);
    EXPECT_TRUE(e.HasAnim("hurt1"));
    EXPECT_FALSE(e.HasAnim("swim"));
    // The cache belongs to the engine, not to the entity, and keeps the hash of every name asked
    // for, even of "swim", which the animator does not have.
    const auto& cache = engine.Singleton<EntityAnimNameHashes>().hashes;
    ASSERT_TRUE(cache.contains("hurt1") && cache.contains("swim"));
    EXPECT_EQ(cache.at("hurt1"), Animator::StringToHash("hurt1"));
}

TEST_F(MonoEntityTest, SpeedTakesEffectAtTheNextUnpause) {
    SceneObject* fish = Creature("plain");
    MonoEntity& e = *EntityOf(fish);
    Animator& a = *AnimatorOf(fish);
    // Setting the speed only stores it; pausing writes 0 to the animator and unpausing writes the
    // stored value. Here the 2 is replaced by 3 during the pause, so the animator goes from 1 to 0
    // to 3 and never runs at 2.
    e.SetAnimSpeed(2);
    EXPECT_FLOAT_EQ(a.Speed(), 1) << "stored only";
    e.PauseAnim(true);
    EXPECT_FLOAT_EQ(a.Speed(), 0);
    e.SetAnimSpeed(3);
    EXPECT_FLOAT_EQ(a.Speed(), 0) << "still paused";
    e.PauseAnim(false);
    EXPECT_FLOAT_EQ(a.Speed(), 3);
}

TEST_F(MonoEntityTest, PlayingAnUnknownNameStoresItAndChangesNothing) {
    SceneObject* fish = Creature("plain");
    MonoEntity& e = *EntityOf(fish);
    engine.Step(0.1);
    e.PlayAnim("swim");
    // m_NowAnim holds the last name asked for, while NowAnimIs() answers from what really plays,
    // so the two may differ.
    EXPECT_EQ(e.m_NowAnim, "swim");
    engine.Step(0.1);
    EXPECT_TRUE(e.NowAnimIs("idle"));

    CreatureContent clips;
    clips.animator = false;
    clips.clipList = true;
    MonoEntity& listed = *EntityOf(Creature("clips", clips));
    listed.PlayAnim("action1");
    engine.Step(0.5);
    EXPECT_NEAR(listed.NowAnimTime(), 0.5, 1e-4);
    // NowAnimTime() looks up the remembered name. Once that is "swim", it falls from 0.5 to 0
    // although "action1" keeps running.
    listed.PlayAnim("swim");
    EXPECT_EQ(listed.m_NowAnim, "swim");
    EXPECT_TRUE(listed.NowAnimIs("action1")) << "the clip playing goes on";
    EXPECT_EQ(listed.NowAnimTime(), 0) << "no clip of the remembered name";
}

TEST_F(MonoEntityTest, ClipListPlaysByNameAndUnpausesToItsDefaultClip) {
    CreatureContent clips;
    clips.animator = false;
    clips.clipList = true;
    SceneObject* fish = Creature("clips", clips);
    MonoEntity& e = *EntityOf(fish);
    Animation& list = *ClipsOf(fish);
    EXPECT_TRUE(e.HasAnim("hurt1"));
    EXPECT_FALSE(e.HasAnim("swim"));
    e.PlayAnim("action2");
    engine.Step(0.1);
    e.PlayAnim("hurt1");
    // The step is kept short so that a blend from "action2" to "hurt1" would still be under way
    // and show up in the check below.
    engine.Step(0.02);
    EXPECT_TRUE(e.NowAnimIs("hurt1"));
    EXPECT_FALSE(list.IsPlaying("action2")) << "switched at once, no fade";
    e.SetAnimTrigger("die", true);    // ignored
    e.CrossFadeAnim("action1", 0.5f); // ignored
    EXPECT_FALSE(list.IsPlaying("action1"));
    // With a clip list, pausing stops the clips instead of setting a speed of 0, so there is no
    // halted clip to resume and unpausing starts the default one.
    e.PauseAnim(true);
    EXPECT_FALSE(list.IsPlayingAny());
    e.PauseAnim(false);
    EXPECT_TRUE(list.IsPlaying("idle")) << "the default clip, not the one last played";
    EXPECT_FALSE(list.IsPlaying("hurt1"));
}

// An entity with neither component must accept each of these calls quietly: the name is still
// stored, the queries answer false or 0, and nothing is logged as a warning or error.
TEST_F(MonoEntityTest, WithoutAnimationEveryCallAnswersFalseOrZero) {
    SceneObject* bare = engine.CreateObject("Bare");
    MonoEntity& e = *bare->AddComponent<MonoEntity>();
    e.PlayAnim("idle");
    EXPECT_EQ(e.m_NowAnim, "idle");
    EXPECT_FALSE(e.HasAnim("idle"));
    EXPECT_FALSE(e.NowAnimIs("idle"));
    EXPECT_EQ(e.NowAnimTime(), 0);
    e.PauseAnim(true);
    e.SetAnimTrigger("t", true);
    e.CrossFadeAnim("idle", 0.1f);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(MonoEntityTest, PositionGoesOnTheGroundPlaneAndAddPositionDoesNothing) {
    SceneObject* fish = Creature("plain");
    MonoEntity& e = *EntityOf(fish);
    // The second coordinate becomes world z and the height is 0: (3, -4) ends at (3, 0, -4).
    e.SetPosition({3, -4});
    EXPECT_EQ(fish->GetTransform().Position(), glm::vec3(3, 0, -4));
    e.AddPosition({1, 1});
    EXPECT_EQ(fish->GetTransform().Position(), glm::vec3(3, 0, -4));
}

TEST_F(MonoEntityTest, AttachmentPointsComeFromTheTemplate) {
    SceneObject* fish = Creature("plain");
    MonoEntity& e = *EntityOf(fish);
    // Fatal, because the lines below index the list. Its order counts too: "Fire2" must be the
    // second entry.
    ASSERT_EQ(e.FireTrans.size(), 2u);
    EXPECT_EQ(e.FireTrans[1]->GetSceneObject().Name(), "Fire2");
    EXPECT_EQ(e.FireTrans[0]->Parent()->GetSceneObject().Name(), "Body");
    ASSERT_TRUE(e.TopTrans);
    EXPECT_EQ(e.TopTrans->GetSceneObject().Name(), "Top");
    EXPECT_FALSE(e.BackTrans);
    EXPECT_TRUE(e.HandTrans.empty());
}

TEST_F(MonoEntityTest, ScriptsCallTheMembersAndReadAndWriteTheFields) {
    Creature("plain");
    StartScripts();
    // Names without "local" become globals, which Global() reads back as text. The speed of 1.5
    // reaches the animator only through the pause and unpause that follow it, and "now" is taken
    // before m_NowAnim is overwritten with "set".
    Lua(R"(
        local e = SceneObject.Find("Fish"):GetComponent("MonoEntity")
        e:PlayAnim("action1")
        e:SetPosition(Vector2.New(2, 5))
        e:AddPosition(Vector2.New(9, 9))
        e:SetAnimSpeed(1.5)
        e:PauseAnim(true)
        e:PauseAnim(false)
        has, hasNot = e:HasAnim("die"), e:HasAnim("swim")
        now, speed = e.m_NowAnim, e.EntityAnim.speed
        fires = #e.FireTrans
        top = e.TopTrans.gameObject.name
        e.m_NowAnim = "set"
        e.BackTrans = e.TopTrans
        e.HandTrans = { e.TopTrans }
        back, hands, setName = e.BackTrans.gameObject.name, #e.HandTrans, e.m_NowAnim
        local p = SceneObject.Find("Fish").transform.position
        pos = p.x .. "," .. p.y .. "," .. p.z
    )");
    EXPECT_EQ(Global("has"), "true");
    EXPECT_EQ(Global("hasNot"), "false");
    EXPECT_EQ(Global("now"), "action1");
    EXPECT_EQ(Global("speed"), "1.5");
    EXPECT_EQ(Global("fires"), "2");
    EXPECT_EQ(Global("top"), "Top");
    EXPECT_EQ(Global("back"), "Top");
    EXPECT_EQ(Global("hands"), "1");
    EXPECT_EQ(Global("setName"), "set");
    // Vector2 (2, 5) lands on x and z, and the AddPosition() of (9, 9) leaves no trace.
    EXPECT_EQ(Global("pos"), "2,0,5");
}

} // namespace
