/*
 * Checks the timer schedule of GameTimerTask by stepping an engine with chosen frame times and
 * counting calls of the actions. An add takes a first step of its own at 0 ms and then counts the
 * current frame's delta; each later frame steps the timer with the time accumulated before it.
 * Most expected numbers follow from that order. The other tests change the timer list from inside
 * an action, let actions throw, stop time or the component, convert extreme values, and replace
 * the component itself.
 */
#include "core/GameTimerTask.h"

#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace lumbera;

namespace {

using Timer = GameTimerTask::Timer;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The constructor steps no frame, so a test whose numbers depend on the delta counted by an add
// calls Warm first.
class GameTimerTaskTest : public ::testing::Test {
protected:
    GameTimerTaskTest() {
        root = engine.CreateObject("GameMgr");
        timers = root->AddComponent<GameTimerTask>();
    }

    // Runs a frame first so the component has started and the frame's delta (seen by the first step of an
    // add) is the given one.
    void Warm(double frame) { engine.Step(frame); }

    // A counting action: returns keep on every call.
    static GameTimerTask::Action Counter(int& calls, bool keep = true) {
        // The counter is held by reference, so it has to live as long as the timer can still step;
        // keep is copied.
        return [&calls, keep] {
            ++calls;
            return keep;
        };
    }

    Engine engine;
    // Both pointers are plain views of objects the engine owns, and dangle once root has been
    // destroyed.
    SceneObject* root = nullptr;
    GameTimerTask* timers = nullptr;
};

TEST_F(GameTimerTaskTest, ImmediateTimerThatReturnsFalseRunsOnceInsideTheAddAndUsesUpItsId) {
    Warm(0.016);
    int calls = 0;
    // The action did run, but -1 is returned because its timer is already over when the add
    // returns.
    EXPECT_EQ(timers->AddTimer(Counter(calls, false), 0, 0, 0), -1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(timers->TimerCount(), 0u);
    engine.Step(0.016);
    EXPECT_EQ(calls, 1);

    int other = 0;
    // Id 1 went to the timer that ended inside its add, so this one gets 2.
    EXPECT_EQ(timers->AddTimer(Counter(other), 1, 0, 0), 2);
}

TEST_F(GameTimerTaskTest, AbsentActionIsRefusedWithoutUsingAnId) {
    bool (*nullFunction)() = nullptr;
    std::function<bool()> emptyFunction;
    EXPECT_EQ(timers->AddTimer(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(timers->AddTimer(GameTimerTask::Action{}, 0, 0, 0), -1);
    EXPECT_EQ(timers->AddTimer(nullFunction, 0, 0, 0), -1);
    EXPECT_EQ(timers->AddTimer(emptyFunction, 0, 0, 0), -1);
    EXPECT_EQ(timers->AddIntsTimer(nullptr, 0, 0, 0), -1);

    int calls = 0;
    // The first id is still 1, which shows that none of the five refusals above took one.
    EXPECT_EQ(timers->AddTimer(Counter(calls), 1, 0, 0), 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(GameTimerTaskTest, DelayedTimerCallsAtTheFirstStepWithTheDelayAccumulatedThenEveryStep) {
    Warm(0.016);
    int calls = 0;
    int32_t id = timers->AddTimer(Counter(calls), 0.5, 0, 0);
    EXPECT_GT(id, 0);
    // The add's own step counts 16 ms, so 512 ms have accumulated before the 32nd frame.
    for (int frame = 1; frame <= 31; ++frame) engine.Step(0.016);
    // Frame 31 starts with 31 * 16 = 496 ms, still short of 500; frame 32 starts with 512.
    EXPECT_EQ(calls, 0);
    engine.Step(0.016);
    EXPECT_EQ(calls, 1);
    engine.Step(0.016);
    engine.Step(0.016);
    // With an interval of 0 the timer calls at each step once the delay is over, and with a
    // duration of 0 it stays registered.
    EXPECT_EQ(calls, 3);
    EXPECT_NE(timers->FindTimer(id), nullptr);
}

// AddTimer(f, 0, 1, 3): calls at the add and whenever 1000, 2000, 3000 ms have accumulated, at most once a
// frame; ends at the first step that starts with more than 3000 ms, which still calls when due.
TEST_F(GameTimerTaskTest, RepeatingTimerWithDurationFollowsItsSchedule) {
    struct Case {
        double frame;
        std::vector<int> callsAfterFrame; // the last frame is the one that ends the timer
    };
    // With 300 ms frames, frame 4 starts at 1200 ms and makes the second call, frame 7 at 2100 and
    // frame 10 at 3000. 3000 is not more than the duration, so the timer lasts until frame 11,
    // which starts at 3300 with no call due.
    const Case cases[] = {
        {0.3, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4}},
        {1.1, {2, 3, 4}}, // the ending frame also makes the call due at 3000 ms
        {2.5, {2, 3}},    // a long frame: one call per frame, not a burst
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Engine e;
        auto* t = e.CreateObject("GameMgr")->AddComponent<GameTimerTask>();
        // Sets the delta that the add will count, so the first counted frame is as long as the
        // later ones.
        e.Step(c.frame);
        int calls = 0;
        int32_t id = t->AddTimer(Counter(calls), 0, 1, 3);
        ASSERT_GT(id, 0);
        EXPECT_EQ(calls, 1);
        for (size_t i = 0; i < c.callsAfterFrame.size(); ++i) {
            SCOPED_TRACE(i + 1);
            // Checked before each step, the ending one included, so a timer that ends a frame
            // early fails here.
            EXPECT_NE(t->FindTimer(id), nullptr);
            e.Step(c.frame);
            EXPECT_EQ(calls, c.callsAfterFrame[i]);
        }
        EXPECT_EQ(t->FindTimer(id), nullptr);
    }
}

TEST_F(GameTimerTaskTest, TimerEndedEarlierInThePassTakesNoStep) {
    struct Case {
        const char* name;
        std::function<void(GameTimerTask&, int32_t later)> act;
    };
    const Case cases[] = {
        {"RemoveTimer", [](GameTimerTask& t, int32_t later) { t.RemoveTimer(later); }},
        {"ClearTimer", [](GameTimerTask& t, int32_t) { t.ClearTimer(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the timers of the previous case before any frame runs, since their actions refer
        // to locals of that loop pass.
        timers->ClearTimer();
        Warm(0.016);
        int laterCalls = 0;
        // Declared ahead of the first add because that action reads it by reference; the real id
        // is known only after the second add.
        int32_t later = -1;
        // AddIntsTimer takes milliseconds. A delay of 1 keeps the action from running inside the
        // add, which steps at 0 ms, and makes it due in the next frame, which starts at 16 ms.
        timers->AddIntsTimer(
            [&] {
                c.act(*timers, later);
                return true;
            },
            1, 0, 0);
        // This timer would be due in the same pass as the first, so zero calls means that ending
        // it took effect at once.
        later = timers->AddIntsTimer(Counter(laterCalls), 1, 0, 0);
        engine.Step(0.016);
        EXPECT_EQ(laterCalls, 0);
        EXPECT_EQ(timers->FindTimer(later), nullptr);
    }
}

TEST_F(GameTimerTaskTest, TimerAddedInThePassOnAReusedRecordStepsOnlyInsideItsAdd) {
    Warm(0.016);
    int32_t later = -1;
    int32_t added = -1;
    int addedCalls = 0;
    bool done = false;
    timers->AddIntsTimer(
        [&] {
            // The outer action runs in each frame; the flag limits the remove and add to the first
            // one.
            if (!done) {
                done = true;
                timers->RemoveTimer(later);
                added = timers->AddIntsTimer(Counter(addedCalls), 0, 0, 0);
            }
            return true;
        },
        1, 0, 0);
    int laterCalls = 0;
    later = timers->AddIntsTimer(Counter(laterCalls), 1, 0, 0);
    // Kept only to compare addresses, since the record is given to another timer during the pass.
    const Timer* laterRecord = timers->FindTimer(later);

    engine.Step(0.016);
    ASSERT_GT(added, 0);
    EXPECT_EQ(timers->FindTimer(added), laterRecord); // the record was reused
    EXPECT_EQ(laterCalls, 0);
    // The one call comes from the add itself. The reused record belonged to a timer due later in
    // this pass, yet the new timer is not stepped a second time when the pass gets there.
    EXPECT_EQ(addedCalls, 1);
    engine.Step(0.016);
    EXPECT_EQ(addedCalls, 2);
}

TEST_F(GameTimerTaskTest, ActionThatEndsItsOwnTimerAndAddsAnotherKeepsItsCapturesUntilItReturns) {
    Warm(0.016);
    auto token = std::make_shared<int>(0);
    int32_t self = -1;
    int32_t added = -1;
    int addedCalls = 0;
    // The token is captured by value, so the stored action owns a share of it and use_count shows
    // when that action is released.
    self = timers->AddIntsTimer(
        [&, token] {
            timers->RemoveTimer(self);
            added = timers->AddIntsTimer(Counter(addedCalls), 0, 0, 0);
            ++*token; // still ours: the ended record is not handed out while its action runs
            return true;
        },
        1, 0, 0);
    const Timer* selfRecord = timers->FindTimer(self);

    engine.Step(0.016);
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(token.use_count(), 1); // the ended timer dropped its action
    EXPECT_EQ(timers->FindTimer(self), nullptr);
    ASSERT_GT(added, 0);
    // The new timer had to take another record, because the action of the ended one was still
    // running in its own.
    EXPECT_NE(timers->FindTimer(added), selfRecord);
    EXPECT_EQ(addedCalls, 1);
    engine.Step(0.016);
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(addedCalls, 2);
}

TEST_F(GameTimerTaskTest, ActionErrorIsLoggedAndEndsOnlyThatTimer) {
    LogCapture log(engine.GetLog());
    Warm(0.016);
    int before = 0;
    int after = 0;
    // Healthy timers are added on both sides of the failing one, to show that the error neither
    // undoes the earlier call nor cuts the pass short.
    timers->AddIntsTimer(Counter(before), 1, 0, 0);
    int32_t failing =
        timers->AddIntsTimer([]() -> bool { throw std::runtime_error("attempt to call a nil value"); }, 1, 0, 0);
    timers->AddIntsTimer(Counter(after), 1, 0, 0);

    engine.Step(0.016);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Timer action failed: attempt to call a nil value"));
    EXPECT_EQ(timers->FindTimer(failing), nullptr);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    engine.Step(0.016);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    // Still one error after two frames: the failed timer was not called again.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    // Failing inside the add's own step: logged, and the add reports the timer as ended.
    EXPECT_EQ(timers->AddIntsTimer([]() -> bool { throw std::runtime_error("boom"); }, 0, 0, 0), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Timer action failed: boom"));
}

TEST_F(GameTimerTaskTest, TimeScaleZeroFreezesTimers) {
    Warm(0.016);
    int delayedCalls = 0;
    int repeatingCalls = 0;
    int32_t delayed = timers->AddTimer(Counter(delayedCalls), 0.1, 0, 0);
    timers->AddTimer(Counter(repeatingCalls), 0, 0.1f, 0);
    EXPECT_EQ(repeatingCalls, 1);
    engine.SetTimeScale(0);
    for (int i = 0; i < 100; ++i) engine.Step(0.016);
    EXPECT_EQ(delayedCalls, 0);
    EXPECT_EQ(repeatingCalls, 1);
    // These 16 ms come from the step inside the add, made before the scale was set to 0; the 100
    // frozen frames added nothing.
    EXPECT_EQ(timers->FindTimer(delayed)->time, 16);

    engine.SetTimeScale(1);
    for (int i = 0; i < 7; ++i) engine.Step(0.016); // 16 + 7 * 16 = 128 ms
    // The seventh step starts with 16 + 6 * 16 = 112 ms, the first value past 100, which makes
    // both timers due.
    EXPECT_EQ(delayedCalls, 1);
    EXPECT_EQ(repeatingCalls, 2);
}

TEST_F(GameTimerTaskTest, InactiveComponentDoesNotStep) {
    struct Case {
        const char* name;
        std::function<void(GameTimerTask&, bool on)> set;
    };
    const Case cases[] = {
        {"object inactive", [](GameTimerTask& t, bool on) { t.GetSceneObject().SetActive(on); }},
        {"component disabled", [](GameTimerTask& t, bool on) { t.SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The timer of the previous case counts into a local that is gone by now, so it must be
        // removed before Warm steps a frame.
        timers->ClearTimer();
        Warm(0.016);
        int calls = 0;
        int32_t id = timers->AddTimer(Counter(calls), 0.1, 0, 0);
        c.set(*timers, false);
        for (int i = 0; i < 20; ++i) engine.Step(0.016);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(timers->FindTimer(id)->time, 16);
        c.set(*timers, true);
        // The sixth step starts with 96 ms, just under the delay of 100; the seventh starts with
        // 112 and calls.
        for (int i = 0; i < 6; ++i) engine.Step(0.016);
        EXPECT_EQ(calls, 0);
        engine.Step(0.016);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(GameTimerTaskTest, FrameDeltaIsRoundedToWholeMillisecondsHalvesToEven) {
    struct Case {
        double frame;
        int64_t ms;
    };
    // 2.5 gives 2 and 4.5 gives 4, where rounding halves up would give 3 and 5; 3.5 gives 4, where
    // rounding them down would give 3. 1.6 gives 2, so the fraction is not simply cut off.
    const Case cases[] = {{0.0025, 2}, {0.0035, 4}, {0.0045, 4}, {0.0016, 2}, {0.0164, 16}, {0, 0}};
    int calls = 0;
    // The largest possible delay keeps the action from coming due, so the timer only accumulates
    // time.
    int32_t id = timers->AddIntsTimer(Counter(calls), kMax, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        int64_t before = timers->FindTimer(id)->time;
        engine.Step(c.frame);
        EXPECT_EQ(timers->FindTimer(id)->time - before, c.ms);
    }
}

TEST_F(GameTimerTaskTest, SecondsBecomeMillisecondsTruncatedAndSaturated) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        double delay;
        float interval;
        float duration;
        int64_t delayMs, intervalMs, durationMs;
    };
    // The delay is converted in double, the interval and duration in float. Values out of range
    // stop at the int64 limits, and NaN becomes 0.
    const Case cases[] = {
        {0.0019, 0.0019f, -0.0019f, 1, 1, -1}, // towards zero
        // 0.01f is slightly below 0.01: in double it stays below 10 ms, in single precision the product rounds
        // to exactly 10.
        {double(0.01f), 0.01f, 0.005f, 9, 10, 5},
        {1e300, inf, -inf, kMax, kMax, kMin},
        {-1e300, nan, 1e30f, kMin, 0, kMax},
    };
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        int32_t id = timers->AddTimer(Counter(calls), c.delay, c.interval, c.duration);
        ASSERT_GT(id, 0);
        const Timer* t = timers->FindTimer(id);
        EXPECT_EQ(t->delay, c.delayMs);
        EXPECT_EQ(t->interval, c.intervalMs);
        EXPECT_EQ(t->duration, c.durationMs);
    }
    // Extreme values step without overflow.
    for (int i = 0; i < 3; ++i) engine.Step(0.016);
}

TEST_F(GameTimerTaskTest, ModifyTimerDurationExtendsARegisteredTimerAndIgnoresOtherIds) {
    Warm(0.1);
    int calls = 0;
    int32_t id = timers->AddTimer(Counter(calls), 0, 0, 0.2f);
    // id + 1 has not been handed out yet; none of these ids may change or remove the registered
    // timer.
    for (int32_t bad : {0, -1, id + 1}) {
        timers->ModifyTimerDuration(bad, 10);
        timers->RemoveTimer(bad);
    }
    timers->ModifyTimerDuration(id, 0.2f);
    // The new duration is added to the old one, 200 + 200, and does not replace it.
    EXPECT_EQ(timers->FindTimer(id)->duration, 400);
    // Calls at 0 (the add), 100, 200, 300 and 400 ms; the step that starts at 500 ms still calls, then ends it.
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(calls, 5);
    // The last step started at exactly 400 ms, and the timer ends only when a step starts with
    // more than its duration.
    EXPECT_NE(timers->FindTimer(id), nullptr);
    engine.Step(0.1);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(timers->FindTimer(id), nullptr);
}

TEST_F(GameTimerTaskTest, SecondInstanceDestroysItsOwnObject) {
    EXPECT_EQ(GameTimerTask::TimerTask(engine), timers);
    EXPECT_EQ(GameTimerTask::TimerTask(), timers);
    SceneObject* other = engine.CreateObject("Other");
    // Taken while the object is alive, because the plain pointer can't tell afterwards whether it
    // was destroyed.
    Ref<SceneObject> otherRef(other);
    other->AddComponent<GameTimerTask>();
    engine.Step(0.016);
    EXPECT_FALSE(otherRef.Alive());
    EXPECT_TRUE(Ref<SceneObject>(root).Alive());
    EXPECT_EQ(GameTimerTask::TimerTask(engine), timers);
}

TEST_F(GameTimerTaskTest, TimersEndWithTheComponentAndANewInstanceTakesOver) {
    Warm(0.016);
    auto token = std::make_shared<int>(0);
    timers->AddTimer([token] { return true; }, 1, 0, 0);
    // One share is the local and the other the stored action, which the delay of 1 s keeps
    // pending.
    EXPECT_EQ(token.use_count(), 2);
    engine.Destroy(root);
    engine.Step(0.016);
    EXPECT_EQ(token.use_count(), 1);
    // The lookup gives null when there is no instance; it does not create one.
    EXPECT_EQ(GameTimerTask::TimerTask(engine), nullptr);

    auto* next = engine.CreateObject("GameMgr")->AddComponent<GameTimerTask>();
    EXPECT_EQ(GameTimerTask::TimerTask(engine), next);
    EXPECT_EQ(next->TimerCount(), 0u);
}

} // namespace
