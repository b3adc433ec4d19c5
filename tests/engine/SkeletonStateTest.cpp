// The animation state's tracks over real skeleton data: mixing weights, queues, events and time scales.
#include "SkeletonFixture.h"
#include "engine/anim/SkeletonDataTypes.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

// One bone "arm" (setup rotation 90) keyed by: "up" (+0, so 90), "down" (-90, so 0), "wave" (1 s, an event
// "hit" at 0.5), "short" (0.5 s, nothing keyed but its length), and "over" on track 1 (arm at +45 = 135).
const char* kArm = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "rotation": 90, "length": 1}],
  "events": {"hit": {"int": 7, "string": "bang"}},
  "animations": {
    "up": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}},
    "down": {"bones": {"arm": {"rotate": [{"time": 0, "angle": -90}, {"time": 1, "angle": -90}]}}},
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}},
             "events": [{"time": 0.5, "name": "hit", "float": 1.5}]},
    "short": {"bones": {"arm": {"rotate": [{"time": 0.5, "angle": 0}]}}},
    "over": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 45}]}}}
  }
})";

// SetUp loads kArm and builds a rig on it, then a state-wide listener turns each notification into
// one line in heard, such as "start up" or "event wave hit 7". Tests drive rig.state, move time
// with rig.Step, and read the outcome from Arm() and from the order or number of those lines.
class SkeletonStateTest : public test::SkeletonFixture {
protected:
    void SetUp() override {
        data = Load(kArm);
        ASSERT_NE(data, nullptr);
        rig = MakeRig(*data);
        // The names are picked by the kind's integer value, so their order has to match the order
        // of SkeletonEventKind. A key is appended when there is one; the other kinds add nothing
        // after the animation's name.
        rig.state->Listeners().Add([this](SkeletonTrackEntry& e, SkeletonEventKind kind, const SkeletonEventKey* key) {
            static const char* names[] = {"start", "interrupt", "end", "complete", "event"};
            heard.push_back(std::string(names[int(kind)]) + " " + e.AnimationName() +
                            (key ? " " + key->name + " " + std::to_string(key->intValue) : ""));
        });
    }
    float Arm() { return rig.skeleton->FindBone("arm")->rotation; }
    int Count(const std::string& line) const { return int(std::count(heard.begin(), heard.end(), line)); }

    SkeletonData* data = nullptr;
    Rig rig;
    std::vector<std::string> heard;
};

// The mix has to be set before the second SetAnimation, because the fade is set up at the moment
// "down" replaces "up".
TEST_F(SkeletonStateTest, AReplacedEntryFadesOutOverTheMixDuration) {
    rig.state->SetMix("up", "down", 1.0f);
    rig.state->SetAnimation(0, "up", true);
    rig.Step(0.5f);
    EXPECT_FLOAT_EQ(Arm(), 90);
    SkeletonTrackEntry* down = rig.state->SetAnimation(0, "down", true);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(down->MixingFrom(), nullptr);
    // The steps add up to 0, 0.5, 0.75, 1 and 1.5 s, and with a 1 s mix the weight is that time
    // capped at 1. The arm goes from 90 to 0, so its angle is 90 * (1 - weight): at 0.75 it is
    // 22.5.
    struct Case {
        float step, arm, weight;
    } cases[] = {{0.0f, 90, 0}, {0.5f, 45, 0.5f}, {0.25f, 22.5f, 0.75f}, {0.25f, 0, 1}, {0.5f, 0, 1}};
    for (const Case& c : cases) {
        rig.Step(c.step);
        EXPECT_NEAR(Arm(), c.arm, 1e-4);
        EXPECT_NEAR(down->MixWeight(), c.weight, 1e-5);
    }
    EXPECT_EQ(down->MixingFrom(), nullptr) << "the old entry is gone once the mix is done";
    // With a mix, "end up" waits until the fade is over, so it follows "start down". There is no
    // "complete up", although "up" was 0.5 s in and its pass of 1 s would end during the fade.
    EXPECT_EQ(heard, (std::vector<std::string>{"start up", "interrupt up", "start down", "end up", "complete down"}));
}

TEST_F(SkeletonStateTest, WithoutAMixTheNewEntryTakesOverAtOnce) {
    rig.state->SetDefaultMix(0);
    rig.state->SetAnimation(0, "up", true);
    rig.Step(0.1f);
    rig.state->SetAnimation(0, "down", true);
    // A step of no time still applies the pose, so the arm shows the new entry without any time
    // passing.
    rig.Step(0.0f);
    EXPECT_FLOAT_EQ(Arm(), 0);
    // Without a fade the old entry ends before the new one starts, the reverse of the order with a
    // mix.
    EXPECT_EQ(heard, (std::vector<std::string>{"start up", "interrupt up", "end up", "start down"}));
}

TEST_F(SkeletonStateTest, HigherTracksApplyOverLowerOnesWithTheirAlpha) {
    rig.state->SetAnimation(0, "down", true);
    SkeletonTrackEntry* over = rig.state->SetAnimation(1, "over", true);
    rig.Step(0.1f);
    // Track 0 alone gives 0. Track 1 replaces that at full alpha with its own angle, 90 from the
    // setup plus 45, rather than adding to it.
    EXPECT_FLOAT_EQ(Arm(), 135);
    over->alpha = 0.5f;
    rig.Step(0.1f);
    EXPECT_FLOAT_EQ(Arm(), 67.5f) << "halfway from track 0's 0 to 135";
    rig.state->ClearTrack(1);
    rig.Step(0.1f);
    EXPECT_FLOAT_EQ(Arm(), 0);
    rig.state->ClearTracks();
    rig.Step(0.1f);
    EXPECT_FLOAT_EQ(Arm(), 90) << "no track: the setup pose";
    EXPECT_EQ(rig.state->GetCurrent(0), nullptr);
}

TEST_F(SkeletonStateTest, QueuedEntriesStartAfterTheirDelayOrAtTheEndOfThePass) {
    rig.state->SetAnimation(0, "up", false);
    SkeletonTrackEntry* down = rig.state->AddAnimation(0, "down", false, 0.5f);
    // The delay of 0 counts from the entry queued just before, so the two AddAnimation calls must
    // keep this order.
    SkeletonTrackEntry* wave = rig.state->AddAnimation(0, "wave", true, 0); // at the end of down (1 s)
    ASSERT_NE(down, nullptr);
    ASSERT_NE(wave, nullptr);
    rig.Step(0.4f);
    EXPECT_EQ(rig.state->GetCurrent(0)->AnimationName(), "up");
    rig.Step(0.2f);
    ASSERT_EQ(rig.state->GetCurrent(0), down);
    EXPECT_NEAR(down->trackTime, 0.1f, 1e-5) << "the rest of the frame";
    rig.Step(0.8f);
    EXPECT_EQ(rig.state->GetCurrent(0), down);
    rig.Step(0.2f);
    ASSERT_EQ(rig.state->GetCurrent(0), wave);
    EXPECT_NEAR(wave->trackTime, 0.1f, 1e-5);
    // Queued behind a looping entry with no delay: at the end of the pass it is in.
    rig.Step(0.3f); // wave at 0.4
    SkeletonTrackEntry* up = rig.state->AddAnimation(0, "up", true, 0);
    rig.Step(0.5f);
    EXPECT_EQ(rig.state->GetCurrent(0), wave) << "0.9 into its pass";
    // The pass ends at 1 s and the wave would be at 1.1, so the queued entry cuts the loop there.
    rig.Step(0.2f);
    EXPECT_EQ(rig.state->GetCurrent(0), up);
    // On an empty track an added entry starts now, after its delay.
    SkeletonTrackEntry* later = rig.state->AddAnimation(2, "over", true, 0.5f);
    rig.Step(0.25f);
    EXPECT_FLOAT_EQ(Arm(), 90) << "still waiting";
    // The waiting time is now 0.75 s against a delay of 0.5, which leaves 0.25 s for the entry
    // itself.
    rig.Step(0.5f);
    EXPECT_FLOAT_EQ(Arm(), 135);
    EXPECT_NEAR(later->trackTime, 0.25f, 1e-5);
}

TEST_F(SkeletonStateTest, CompletionAndUserEventsFireOncePerPassEvenWhenAFrameJumpsOverThem) {
    SkeletonTrackEntry* wave = rig.state->SetAnimation(0, "wave", true);
    std::vector<float> floats;
    // This listener sits on the entry, beside the state-wide one from SetUp. The key is read for
    // the Event kind alone, since other kinds may come without one.
    wave->Listeners().Add([&](SkeletonTrackEntry&, SkeletonEventKind kind, const SkeletonEventKey* key) {
        if (kind == SkeletonEventKind::Event) floats.push_back(key->floatValue);
    });
    // Steps of 0.25 add up without rounding, so the last frame ends exactly on the event at 2.5,
    // which has to count now.
    for (int i = 0; i < 10; ++i) rig.Step(0.25f); // to 2.5
    EXPECT_EQ(Count("complete wave"), 2);
    EXPECT_EQ(Count("event wave hit 7"), 3) << "at 0.5, 1.5 and 2.5";
    // The jump passes the ends at 3, 4 and 5 and the events at 3.5, 4.5 and 5.5, three more of
    // both. The event at 2.5 must not fire again.
    rig.Step(3.0f); // to 5.5 in one frame
    EXPECT_EQ(Count("complete wave"), 5);
    EXPECT_EQ(Count("event wave hit 7"), 6);
    EXPECT_EQ(floats, std::vector<float>(6, 1.5f)) << "the key's float, the event's other defaults";
    EXPECT_FALSE(heard.empty());

    heard.clear();
    SkeletonTrackEntry* once = rig.state->SetAnimation(0, "short", false);
    rig.Step(0.25f);
    EXPECT_FALSE(once->IsComplete());
    // The first of these steps passes the 0.5 s length, at 0.75. The second goes on to 1.25, where
    // a looping entry would have completed again.
    rig.Step(0.5f);
    rig.Step(0.5f);
    EXPECT_TRUE(once->IsComplete());
    EXPECT_EQ(Count("complete short"), 1) << "a non-looping entry completes once";
}

TEST_F(SkeletonStateTest, TimeScalesOfTheStateAndTheEntryMultiply) {
    SkeletonTrackEntry* wave = rig.state->SetAnimation(0, "wave", true);
    rig.state->timeScale = 2;
    wave->timeScale = 0.25f;
    // 1 s * 2 * 0.25 moves the entry by 0.5 s, just far enough to reach the event.
    rig.Step(1.0f);
    EXPECT_NEAR(wave->trackTime, 0.5f, 1e-6);
    EXPECT_EQ(Count("event wave hit 7"), 1);
    rig.state->timeScale = 0;
    rig.Step(1.0f);
    EXPECT_NEAR(wave->trackTime, 0.5f, 1e-6) << "a state time scale of 0 stops it";
}

TEST_F(SkeletonStateTest, AnUnknownAnimationIsLoggedOnceAndLeavesTheTrack) {
    SkeletonTrackEntry* up = rig.state->SetAnimation(0, "up", true);
    EXPECT_EQ(rig.state->SetAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(rig.state->SetAnimation(0, "fly", false), nullptr);
    EXPECT_EQ(rig.state->AddAnimation(0, "fly", false, 0), nullptr);
    EXPECT_EQ(rig.state->SetAnimation(0, "swim", false), nullptr);
    EXPECT_EQ(rig.state->GetCurrent(0), up);
    // Three requests for "fly" must leave one line, while "swim" gets its own: the logging is once
    // per name, not once for the whole state.
    size_t fly = 0, swim = 0;
    for (const LogEntry& e : log.Entries()) {
        fly += e.text.find("no animation 'fly'") != std::string::npos;
        swim += e.text.find("no animation 'swim'") != std::string::npos;
    }
    EXPECT_EQ(fly, 1u);
    EXPECT_EQ(swim, 1u);
    EXPECT_TRUE(log.Contains("test rig: no animation 'fly' in its skeleton data"));
    EXPECT_EQ(rig.state->SetAnimation(-1, "up", true), nullptr);
    EXPECT_EQ(rig.state->AddAnimation(1 << 30, "up", true, 0), nullptr);
    EXPECT_EQ(rig.state->TrackCount(), 1) << "no track made for a number that is none";
    EXPECT_TRUE(log.Contains("test rig: track 1073741824 is not a track number (0 to 255)"));
}

TEST_F(SkeletonStateTest, ListenersMaySetAnimationsWhileEventsAreDelivered) {
    rig.state->Listeners().Add([this](SkeletonTrackEntry& e, SkeletonEventKind kind, const SkeletonEventKey*) {
        // The check on the name keeps a completion of "down" from setting "down" again.
        if (kind == SkeletonEventKind::Complete && e.AnimationName() == "short")
            rig.state->SetAnimation(0, "down", true);
    });
    rig.state->SetAnimation(0, "short", false);
    rig.Step(0.6f);
    ASSERT_NE(rig.state->GetCurrent(0), nullptr);
    EXPECT_EQ(rig.state->GetCurrent(0)->AnimationName(), "down");
    rig.Step(0.0f);
    EXPECT_FLOAT_EQ(Arm(), 0);
    // The entry was replaced from inside its own completion notice and must still end exactly
    // once.
    EXPECT_EQ(Count("end short"), 1);
}

} // namespace
