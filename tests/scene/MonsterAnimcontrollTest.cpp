// The monster controller's idle actions, hurt reaction, flags and colour flash on a packed creature, on the manual
// clock and the engine's seeded random source.
#include "CreatureFixture.h"

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "scene/MonsterAnimcontroll.h"

#include <glm/common.hpp>

#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::CreatureContent;
using lumbera::test::CreatureFixture;

namespace {

// Each test builds a creature from a clip list, takes its controller and Animator, calls the
// controller and moves time on with engine.Step. Results are read back from the Animator's
// parameters and current state, from the controller's own timers, or from the colour in the
// renderer's property block. The controller draws its numbers from the engine's one generator, so
// seeding, creating and destroying creatures must keep their order wherever a test counts or
// compares random results.
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kHit{1, 0.5f, 0.5f, 1};

class MonsterTest : public CreatureFixture {
protected:
    // A block without the colour gives all zeros, which equals neither kWhite nor kHit, so a
    // colour that was never written fails the comparison. The creature must have a MeshRenderer,
    // as the pointer is not checked.
    glm::vec4 Shown(SceneObject* fish) {
        return fish->GetComponent<MeshRenderer>()->PropertyBlock().FindColor("_Color").value_or(glm::vec4(0));
    }
    static CreatureContent Only(std::vector<std::string> clips) {
        CreatureContent c;
        c.clips = std::move(clips);
        return c;
    }
};

TEST_F(MonsterTest, ClipsOfTheControllerByName) {
    SceneObject* fish = Creature("full");
    MonsterAnimcontroll& m = *MonsterOf(fish);
    std::vector<std::string> names;
    // The expected list is compared in order, so the container has to yield its names ascending.
    for (const auto& [name, clip] : m.animationClips) {
        names.push_back(name);
        EXPECT_EQ(clip->Name(), name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"action1", "action2", "die", "hurt1", "idle", "leave"}));
}

TEST_F(MonsterTest, HurtWithOnlyTheFirstVariantTriggersAboutAThirdOfTheTime) {
    SceneObject* fish = Creature("hurt1", Only({"idle", "hurt1"}));
    MonsterAnimcontroll& m = *MonsterOf(fish);
    Animator& a = *AnimatorOf(fish);
    engine.GetRandom().Seed(11);
    int triggered = 0, flashed = 0;
    const int calls = 300;
    for (int i = 0; i < calls; ++i) {
        // The trigger would otherwise stay set from an earlier call and be counted again.
        a.ResetTrigger("hurt1");
        m.setHurt();
        const bool trigger = a.GetBool("hurt1");
        // Flashing alone could be left over from an earlier call. A timer of 0 marks a flash begun
        // by this call, because the step at the end of each round moves a running timer on.
        const bool flash = m.Flashing() && m.FlashTimer() == 0;
        EXPECT_NE(trigger, flash) << "call " << i << ": either the trigger or a fresh flash";
        triggered += trigger;
        flashed += flash;
        engine.Step(0.02);
    }
    // A third of 300 is 100. The exclusive bounds are 75 and 125, which leaves room for the spread
    // of the random draw.
    EXPECT_GT(triggered, calls / 4);
    EXPECT_LT(triggered, calls * 5 / 12);
    EXPECT_EQ(triggered + flashed, calls);
}

TEST_F(MonsterTest, IdleActionsFireOnlyWhenTheClipExistsAndTheCountdownIsRedrawn) {
    struct Case {
        const char* name;
        std::vector<std::string> clips;
        bool fires;
    } cases[] = {{"none", {"idle"}, false}, {"both", {"idle", "action1", "action2"}, true}};
    for (const Case& c : cases) {
        SceneObject* fish = Creature(c.name, Only(c.clips));
        MonsterAnimcontroll& m = *MonsterOf(fish);
        Animator& a = *AnimatorOf(fish);
        m.SetActionInterval(0.1f, 0.2f);
        // Init follows the interval so that the first countdown is already drawn from the new
        // range.
        m.Init();
        EXPECT_GE(m.ActionTime(), 0.1f);
        EXPECT_LE(m.ActionTime(), 0.2f);
        int redrawn = 0, fired = 0;
        for (int frame = 0; frame < 100; ++frame) {
            const float before = m.ActionTime();
            engine.Step(0.05);
            // The countdown falls from frame to frame, so a higher value than before means a new
            // draw.
            if (m.ActionTime() > before) ++redrawn;
            if (a.GetCurrentAnimatorStateInfo(0).IsName("action1") ||
                a.GetCurrentAnimatorStateInfo(0).IsName("action2"))
                ++fired;
            EXPECT_LE(m.ActionTime(), 0.2f) << c.name;
        }
        // The longest countdown, 0.2, lasts at most about five frames of 0.05, so 100 frames give
        // 20 redraws or more. This holds without action clips too: the countdown goes on and just
        // starts no action.
        EXPECT_GE(redrawn, 20) << c.name;
        EXPECT_EQ(fired > 0, c.fires) << c.name;
        engine.Destroy(fish);
    }
}

TEST_F(MonsterTest, FlashEndsOnExactlyWhiteWithItsTimerCleared) {
    SceneObject* fish = Creature("noHurt", Only({"idle"}));
    MonsterAnimcontroll& m = *MonsterOf(fish);
    // With no hurt clip at all there is no trigger to choose, so this call is certain to flash.
    m.setHurt();
    ASSERT_TRUE(m.Flashing());
    // The blend weight is 0.02 / 0.3, about 0.067, which puts green and blue at about 0.533.
    engine.Step(0.02);
    // The first frame already shows one blend step from the hit colour.
    EXPECT_EQ(Shown(fish), glm::mix(kHit, kWhite, 0.02f / 0.3f));
    // The limit of 20 makes a flash that never ends fail the next check instead of hanging the
    // test.
    for (int i = 0; i < 20 && m.Flashing(); ++i) engine.Step(0.02);
    EXPECT_FALSE(m.Flashing());
    EXPECT_EQ(m.FlashTimer(), 0);
    EXPECT_EQ(Shown(fish), kWhite);
    EXPECT_EQ(m.FlashColor(), kWhite);
}

TEST_F(MonsterTest, SecondHurtWithinTheFlashRestartsIt) {
    SceneObject* fish = Creature("noHurt", Only({"idle"}));
    MonsterAnimcontroll& m = *MonsterOf(fish);
    m.setHurt();
    for (int i = 0; i < 5; ++i) engine.Step(0.02);
    // Read before the second hurt: after five steps the weight is 0.1 / 0.3, so green is about
    // 0.667, against 0.533 one step after the restart.
    const glm::vec4 later = Shown(fish);
    m.setHurt();
    engine.Step(0.02);
    EXPECT_EQ(Shown(fish), glm::mix(kHit, kWhite, 0.02f / 0.3f));
    EXPECT_LT(Shown(fish).g, later.g) << "back near the hit colour";
}

TEST_F(MonsterTest, FlashLastsFifteenFixedStepsAtAnyFrameRate) {
    SceneObject* fish = Creature("noHurt", Only({"idle"}));
    MonsterAnimcontroll& m = *MonsterOf(fish);
    ASSERT_DOUBLE_EQ(engine.GetTime().fixedDeltaTime, 0.02);
    // The flash moves on by the fixed step once per frame, whatever the frame's length, so 0.3 /
    // 0.02 gives 15 frames. At 0.25 per frame the same flash spans 3.75 seconds of engine time.
    for (double dt : {1.0 / 60, 1.0 / 30, 0.1, 0.25}) {
        m.setHurt();
        int frames = 0;
        while (m.Flashing() && frames < 100) {
            engine.Step(dt);
            ++frames;
        }
        EXPECT_EQ(frames, 15) << "frame length " << dt;
    }
}

TEST_F(MonsterTest, OffsetIsDrawnOnEachEnable) {
    SceneObject* fish = Creature("full");
    Animator& a = *AnimatorOf(fish);
    std::vector<float> offsets;
    for (int i = 0; i < 4; ++i) {
        // The first value was drawn when the creature was created, the later ones by switching it
        // off and on again.
        offsets.push_back(a.GetFloat("offset"));
        fish->SetActive(false);
        fish->SetActive(true);
    }
    for (float o : offsets) {
        EXPECT_GE(o, 0);
        EXPECT_LE(o, 1);
    }
    EXPECT_NE(offsets[0], offsets[1]);
    EXPECT_NE(offsets[1], offsets[2]);
}

TEST_F(MonsterTest, DieAndLeaveStayUntilInit) {
    SceneObject* fish = Creature("full");
    MonsterAnimcontroll& m = *MonsterOf(fish);
    Animator& a = *AnimatorOf(fish);
    m.setDie(true);
    engine.Step(0.1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("die"));
    // Setting leave does not clear die; both flags stand together until Init resets them.
    m.setLeave(true);
    EXPECT_TRUE(a.GetBool("die") && a.GetBool("leave"));
    m.Init();
    EXPECT_FALSE(a.GetBool("die") || a.GetBool("leave"));
}

// What a creature does over a few seconds of idling and hurting, as text.
std::string Trace(SceneObject* fish, Engine& engine) {
    MonsterAnimcontroll& m = *fish->GetComponent<MonsterAnimcontroll>();
    Animator& a = *fish->GetComponent<Animator>();
    // The offset was drawn before this function runs, so the trace also covers the draw made at
    // creation.
    std::string trace = std::to_string(a.GetFloat("offset"));
    m.SetActionInterval(0.2f, 0.6f);
    m.Init();
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 10 == 0) m.setHurt();
        engine.Step(1.0 / 30);
        trace +=
            " " + std::to_string(m.ActionTime()) + (m.Flashing() ? "f" : "") + a.GetCurrentAnimatorStateInfo(0).name;
    }
    return trace;
}

TEST_F(MonsterTest, ASeededRunRepeats) {
    // Seeding comes before the creature is made, since its creation already takes a draw for the
    // offset.
    engine.GetRandom().Seed(3);
    SceneObject* first = Creature("full");
    const std::string once = Trace(first, engine);
    // The first creature has to be gone at once, or it would take draws of its own while the
    // second is traced.
    engine.DestroyImmediate(first);
    engine.GetRandom().Seed(3);
    SceneObject* second = Creature("full");
    EXPECT_EQ(Trace(second, engine), once);
    engine.GetRandom().Seed(4);
    engine.DestroyImmediate(second);
    EXPECT_NE(Trace(Creature("full"), engine), once);
}

TEST_F(MonsterTest, MissingAnimatorOrMeshRendererWarnsOnceAndSkipsThatPart) {
    CreatureContent bare;
    bare.animator = false;
    bare.meshRenderer = false;
    SceneObject* fish = Creature("bare", bare);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "MonsterAnimcontroll on 'Fish': no Animator on the object"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "MonsterAnimcontroll on 'Fish': no MeshRenderer on the object"));
    // Counted after creation, so the equal count at the end proves that the calls and steps in
    // between add no warning.
    const size_t warnings = log.Count(LogLevel::Warning);
    MonsterAnimcontroll& m = *MonsterOf(fish);
    EXPECT_TRUE(m.animationClips.empty());
    m.Init();
    m.setDie(true);
    m.setHurt();
    EXPECT_TRUE(m.Flashing()) << "no clips: every hurt flashes";
    // The flash timer runs without a renderer to show it, and 20 steps exceed the 15 it needs.
    for (int i = 0; i < 20; ++i) engine.Step(0.1);
    EXPECT_FALSE(m.Flashing());
    EXPECT_EQ(log.Count(LogLevel::Warning), warnings);
}

TEST_F(MonsterTest, ScriptsDriveItAndReadItsClips) {
    SceneObject* fish = Creature("full");
    StartScripts();
    // The names are sorted because pairs gives no fixed order. Assigning a table with one entry
    // replaces the controller's own clip map, which the size check of 1 confirms, and
    // setLeave(false) leaves the die flag alone.
    Lua(R"(
        local m = SceneObject.Find("Fish"):GetComponent("MonsterAnimcontroll")
        m:Init()
        m:setDie(true)
        m:setLeave(false)
        m:setHurt()
        local names = {}
        for name, clip in pairs(m.animationClips) do names[#names + 1] = name .. ":" .. clip.length end
        table.sort(names)
        clips = table.concat(names, ",")
        local only = { hurt1 = m.animationClips.hurt1 }
        m.animationClips = only
        m:setHurt()
    )");
    EXPECT_EQ(Global("clips"), "action1:1,action2:1,die:1,hurt1:1,idle:1,leave:1");
    EXPECT_TRUE(AnimatorOf(fish)->GetBool("die"));
    EXPECT_EQ(MonsterOf(fish)->animationClips.size(), 1u);
}

} // namespace
