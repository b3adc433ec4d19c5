// Tween timing on the manual clock: duration, delay, time scale, pause, loops, relative ends, snapping, the
// order of callbacks, and tweens started from callbacks.
#include "TweenFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace lumbera::test {
namespace {

TEST_F(TweenTest, ATweenMadeBetweenFramesEndsAfterItsDurationAndWritesNothingMore) {
    float v = -1;
    TweenHandle t = Ramp(1.0, v).OnComplete(Note("done"));
    EXPECT_EQ(v, -1) << "nothing is written before the first step";
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float e : expected) {
        engine.Step(0.25);
        EXPECT_FLOAT_EQ(v, e);
        EXPECT_TRUE(t.IsPlaying());
    }
    EXPECT_TRUE(trace.empty());
    engine.Step(0.25);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(trace, std::vector<std::string>{"done"});
    EXPECT_FALSE(t.IsActive());
    // Any write after the end would replace this 7.
    v = 7;
    Frames(3, 0.25);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// A tween made during a frame counts from that frame's time: it ends one duration of game time later.
TEST_F(TweenTest, ATweenMadeDuringAFrameCountsFromThatFrame) {
    float v = -1;
    double madeAt = -1, doneAt = -1;
    // The tween is made while the frame's updates run, and it is stepped in that same frame with
    // no time elapsed. That gives the 0 below, and the four further steps of 0.25 s make up its
    // full duration.
    panel->AddComponent<RunInUpdate>()->once = [&] {
        madeAt = engine.GetTime().time;
        Ramp(1.0, v).OnComplete([&] { doneAt = engine.GetTime().time; });
    };
    engine.Step(0.25);
    EXPECT_EQ(v, 0.0f) << "its first step writes the start value";
    Frames(3, 0.25);
    EXPECT_FLOAT_EQ(v, 0.75f);
    engine.Step(0.25);
    EXPECT_EQ(v, 1.0f);
    EXPECT_DOUBLE_EQ(doneAt - madeAt, 1.0);
}

TEST_F(TweenTest, TheDelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    tweens.LocalMoveAxis(transform, Axis::Y, 100, 1.0).SetEase(Ease::Linear).SetDelay(0.5);
    engine.Step(0.25);
    EXPECT_EQ(transform.LocalPosition().y, 0);
    // The start is read at 0.5 s, when the delay is over, so the way is from 50 to 100 and its
    // middle is 75. A start read when the tween was made would have been 0 and given 50. x and z
    // keep what was set here.
    transform.SetLocalPosition({3, 50, 4}); // moved during the delay
    engine.Step(0.25);
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(3, 50, 4));
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(transform.LocalPosition().y, 75);
    engine.Step(0.5);
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(3, 100, 4));
}

TEST_F(TweenTest, GameTimeTweensFollowTheTimeScaleAndRealTimeOnesDoNot) {
    float game = 0, real = 0;
    Ramp(1.0, game);
    TweenHandle unscaled = Ramp(1.0, real).SetUnscaledTime().OnComplete(Note("real done"));
    // Four frames of 0.25 s are one second of real time but half a second of game time, so only
    // the unscaled tween gets to its end.
    engine.SetTimeScale(0.5);
    Frames(4, 0.25);
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_EQ(real, 1.0f);
    EXPECT_FALSE(unscaled.IsActive());
    engine.SetTimeScale(0);
    Frames(4, 0.25);
    EXPECT_FLOAT_EQ(game, 0.5f);
}

TEST_F(TweenTest, APausedTweenHoldsUntilPlayed) {
    float v = 0;
    TweenHandle t = Ramp(1.0, v);
    engine.Step(0.25);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    // One second passes, enough to finish the tween. Play does not catch up on it: the next step
    // goes on from 0.25 to 0.5.
    Frames(4, 0.25);
    EXPECT_FLOAT_EQ(v, 0.25f);
    t.Play();
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        int loops;
        LoopType type;
        // Counts run from the start of the tween and have to rise within a case, because the loop
        // below steps by the difference.
        std::vector<std::pair<int, float>> after; // value after that many steps of 0.25 s
        int endsAfter;                            // steps (endless: the step after which it is completed)
        // A yoyo ends where its last pass leads: at 0 after two loops, at 1 after three. Step 5 is
        // 1.25 s, a quarter into the second pass, which reads 0.25 when restarting and 0.75 when
        // going back. The endless yoyo is completed after 149 steps, 37.25 s, in loop 37 counted
        // from 0, which is odd and so runs towards 0.
        float endValue;
    } cases[] = {
        {2, LoopType::Restart, {{2, 0.5f}, {5, 0.25f}, {7, 0.75f}}, 8, 1.0f},
        {2, LoopType::Yoyo, {{2, 0.5f}, {4, 1.0f}, {5, 0.75f}, {7, 0.25f}}, 8, 0.0f},
        {3, LoopType::Yoyo, {{5, 0.75f}, {10, 0.5f}}, 12, 1.0f},
        // Completing an endless tween ends the loop it is in: forwards, or backwards in an odd yoyo loop.
        {-1, LoopType::Restart, {{41, 0.25f}}, 141, 1.0f},
        {-1, LoopType::Yoyo, {{41, 0.25f}, {45, 0.75f}}, 149, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + " " + std::string(LoopTypeName(c.type)));
        float v = 0;
        int completions = 0;
        TweenHandle t = Ramp(1.0, v).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        int steps = 0;
        for (const auto& [count, expected] : c.after) {
            Frames(count - steps, 0.25);
            steps = count;
            EXPECT_NEAR(v, expected, 1e-5) << "after " << count << " steps";
        }
        if (c.loops > 0) {
            // Stops one step short, so that the tween is seen alive just before the step that ends
            // it.
            Frames(c.endsAfter - 1 - steps, 0.25);
            EXPECT_TRUE(t.IsActive());
            engine.Step(0.25);
        } else {
            // An endless tween does not end by itself; only Complete ends it, and that calls the
            // completion once like a normal end.
            Frames(c.endsAfter - steps, 0.25);
            EXPECT_TRUE(t.IsActive());
            EXPECT_EQ(completions, 0);
            t.Complete();
        }
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(v, c.endValue);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, ARelativeEndIsAnOffsetAndSnappingRoundsEveryWrittenValue) {
    transform.SetLocalPosition({5, 0, 0});
    // The offset is added to the value the tween starts from: 5 + 10 = 15.
    tweens.LocalMoveAxis(transform, Axis::X, 10, 0.5).SetRelative();
    std::vector<int> up, down;
    tweens.Int(0, 10, 1.0, [&](int v) { up.push_back(v); }).SetEase(Ease::Linear);
    tweens.Int(0, -5, 1.0, [&](int v) { down.push_back(v); }).SetEase(Ease::Linear);
    std::vector<float> snapped;
    tweens.FromTo<float>(0, 1, 1.0, [&](const float& v) { snapped.push_back(v); }).SetSnapping().SetEase(Ease::Linear);
    Frames(4, 0.25);
    EXPECT_EQ(transform.LocalPosition().x, 15);
    EXPECT_EQ(up, (std::vector<int>{3, 5, 8, 10})) << "2.5 and 7.5 round away from zero";
    // The raw values are -1.25, -2.5, -3.75 and -5, so the half goes to -3, the mirror of 2.5
    // going to 3.
    EXPECT_EQ(down, (std::vector<int>{-1, -3, -4, -5}));
    EXPECT_EQ(snapped, (std::vector<float>{0, 1, 1, 1}));
}

TEST_F(TweenTest, AWholeNumberIsExactOverTheIntRange) {
    // A float holds neither 123456789 nor 2^31 - 1; an overshooting ease would leave the int range.
    std::vector<int> counted, full, overshot;
    tweens.Int(0, 123456789, 1.0, [&](int v) { counted.push_back(v); });
    // The distance from INT_MIN to INT_MAX is 2^32 - 1, which an int cannot hold. A quarter of the
    // way is -1073741824.25, which rounds to the first value below.
    tweens.Int(INT_MIN, INT_MAX, 1.0, [&](int v) { full.push_back(v); }).SetEase(Ease::Linear);
    tweens.Int(0, INT_MAX, 1.0, [&](int v) { overshot.push_back(v); }).SetEase(Ease::OutBack);
    Frames(4, 0.25);
    EXPECT_EQ(counted.back(), 123456789);
    EXPECT_EQ(full, (std::vector<int>{-1073741824, -1, 1073741823, INT_MAX})); // -0.5 rounds away from zero
    EXPECT_EQ(overshot[2], INT_MAX) << "kept inside the range while past the end";
    EXPECT_EQ(overshot.back(), INT_MAX);
}

TEST_F(TweenTest, AGivenStartValueReplacesTheOneRead) {
    transform.SetLocalScale(glm::vec3(5));
    // The scale of 5 is never used: from 0 to 1 the middle is 0.5, where a start that was read
    // would have given 3.
    TweenHandle pop = tweens.Scale(transform, glm::vec3(1), 1.0).SetEase(Ease::Linear).SetFrom(glm::vec3(0));
    engine.Step(0.5);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(0.5f));
    // Only the start changes, not the time already run. At 0.75 s z is three quarters of the way
    // from 0 to 1, and x and y, now starting at their end value, stay at 1.
    pop.SetFrom(glm::vec3(1, 1, 0)); // while running: the rest of the way goes from there
    engine.Step(0.25);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1, 1, 0.75f));
    // The tween moves a vector, so a single float is refused. The step after it shows that the
    // tween goes on unharmed.
    EXPECT_THROW(pop.SetFrom(0.0f), std::invalid_argument);
    engine.Step(0.25);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1));
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    float v = 0;
    tweens.FromTo<float>(0, 1, 1.0, [&](const float& x) { v = x; });
    // OutQuad gives 1 - (1 - 0.5)^2 = 0.75 at half the time.
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(TweenTest, CallbacksOfOneStepComeInTheOrderTheTweensWereMade) {
    float a = 0, b = 0, c = 0;
    Ramp(0.5, a).OnUpdate(Note("A update")).OnComplete(Note("A done"));
    Ramp(0.25, b).OnComplete(Note("B done"));
    Ramp(0.75, c).OnUpdate(Note("C update")).OnComplete(Note("C done"));
    // Separate tweens are worked through one by one, not sorted by time as the parts of a sequence
    // are: B ends at 0.25 and A at 0.5, yet all of A's calls come first. The long step gives one
    // update per tween, ahead of its completion.
    engine.Step(1.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"A update", "A done", "B done", "C update", "C done"}));
    EXPECT_EQ(a + b + c, 3.0f);
}

// The message box: its panel pops from 0 past 1 and settles at 1; closing starts a second tween from the
// first one's completion, which first swells and then shrinks to 0 before the box closes.
TEST_F(TweenTest, ATweenStartedFromACompletionStartsCleanlyInTheNextFrame) {
    transform.SetLocalScale(glm::vec3(0));
    float largest = 0;
    double closedAt = -1;
    tweens.Scale(transform, glm::vec3(1), 0.3)
        .SetEase(Ease::OutBack)
        .OnUpdate([&] { largest = std::max(largest, transform.LocalScale().x); })
        .OnComplete([&] {
            trace.push_back("opened");
            // Made while the last opening frame is being stepped, so it counts from that frame's
            // time and must not disturb the scale of 1 checked after it.
            tweens.Scale(transform, glm::vec3(0), 0.3).SetEase(Ease::InBack).OnComplete([&] {
                closedAt = engine.GetTime().time;
            });
        });
    Frames(6, 0.05);
    EXPECT_GT(largest, 1.05f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1));
    EXPECT_EQ(trace, std::vector<std::string>{"opened"});
    const double openedAt = engine.GetTime().time;
    engine.Step(0.05);
    // One sixth into the closing the ease is about -0.035, which puts the scale near 1.035 on its
    // way from 1 to 0.
    EXPECT_GT(transform.LocalScale().x, 1.0f) << "the back-in ease first swells";
    Frames(5, 0.05);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(0));
    // 0.05 has no exact binary form, so the summed frame times are compared with a small
    // tolerance.
    EXPECT_NEAR(closedAt - openedAt, 0.3, 1e-9);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

} // namespace
} // namespace lumbera::test
