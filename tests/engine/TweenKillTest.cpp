// Ending tweens: kill with or without completing, by target, from inside callbacks, on a destroyed target;
// dead ids after their slot is reused; callbacks that throw.
#include "TweenFixture.h"

#include <stdexcept>

namespace lumbera::test {
namespace {

TEST_F(TweenTest, KillStopsWhereTheTweenIsAndKillWithCompleteLandsOnTheEnd) {
    float stopped = 0, completed = 0, waiting = 0;
    TweenHandle a = Ramp(1.0, stopped).OnComplete(Note("a done"));
    TweenHandle b = Ramp(1.0, completed).OnComplete(Note("b done"));
    // The delay outlasts the whole test, so this tween can reach its end value through Complete
    // alone.
    TweenHandle c = Ramp(1.0, waiting).SetDelay(5).OnComplete(Note("c done"));
    engine.Step(0.5);
    a.Kill();
    b.Kill(true);
    c.Complete();
    EXPECT_FLOAT_EQ(stopped, 0.5f);
    EXPECT_EQ(completed, 1.0f);
    EXPECT_EQ(waiting, 1.0f) << "a tween still in its delay starts and ends at once";
    EXPECT_EQ(trace, (std::vector<std::string>{"b done", "c done"}));
    for (TweenHandle t : {a, b, c}) EXPECT_FALSE(t.IsActive());
    // Calls on ended tweens do nothing: a doesn't jump to its end and b doesn't report a second
    // time.
    a.Kill(true);
    b.Complete();
    // Two more seconds, longer than a's full duration, would carry it to 1 if it were still being
    // stepped.
    Frames(4, 0.5);
    EXPECT_FLOAT_EQ(stopped, 0.5f);
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(TweenTest, AnOldIdNeverReachesTheTweenThatReusesItsSlot) {
    float first = 0, second = 0;
    TweenId old = Ramp(1.0, first);
    tweens.Kill(old);
    TweenHandle next = Ramp(1.0, second);
    ASSERT_EQ(next.Id().slot, old.slot) << "the slot is reused";
    // Each of these would leave a mark on the new tween if it got through: the pause or the delay
    // would hold it at 0, and the kill would put it at 1. Reading 0.5 after half a second rules
    // out all three. The slot is the same, so the id must differ in something else.
    tweens.Pause(old);
    tweens.Kill(old, true);
    tweens.SetDelay(old, 3);
    EXPECT_FALSE(tweens.IsActive(old));
    // A default id names no tween.
    EXPECT_FALSE(tweens.IsActive(TweenId{}));
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(second, 0.5f);
    EXPECT_TRUE(next.IsPlaying());
}

TEST_F(TweenTest, KillByTargetEndsTheTweensOfThatObjectOnly) {
    SceneObject* other = engine.CreateObject("Other");
    float free = 0;
    tweens.Scale(transform, glm::vec3(2), 1.0).OnComplete(Note("scale done"));
    tweens.LocalMove(transform, glm::vec3(10), 1.0);
    tweens.LocalMove(other->GetTransform(), glm::vec3(10), 1.0).OnComplete(Note("other done"));
    Ramp(1.0, free).SetTarget(other);
    Ramp(1.0, free).SetTarget(panel); // a scene object is a target like its components
    engine.Step(0.5);
    const glm::vec3 scale = transform.LocalScale();
    // The count is 2 and not 3: the tween aimed at the panel object is not matched through its
    // Transform, and takes the next call to end.
    EXPECT_EQ(tweens.KillByTarget(&transform), 2);
    EXPECT_EQ(tweens.KillByTarget(panel), 1);
    // Completing by target writes the end position and calls the completion callback. The tween on
    // the object itself is left running, which is the one still counted below.
    EXPECT_EQ(tweens.KillByTarget(&other->GetTransform(), true), 1);
    EXPECT_EQ(other->GetTransform().LocalPosition(), glm::vec3(10));
    EXPECT_EQ(trace, std::vector<std::string>{"other done"});
    EXPECT_EQ(tweens.KillByTarget(nullptr), 0);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    // The surviving tween gets its second half second and reaches 1, while the killed scale stays
    // where it was.
    engine.Step(0.5);
    EXPECT_EQ(transform.LocalScale(), scale);
    EXPECT_EQ(free, 1.0f);
}

// A tween of a destroyed target writes nothing more and calls nothing, whether running, waiting or completed
// by hand; its object's destroy takes effect at the end of the frame, so that frame is still stepped.
TEST_F(TweenTest, TweensOfADestroyedTargetEndSilently) {
    SceneObject* child = engine.CreateObject("Child", panel);
    // Used here just as a component to aim a tween at; with no function set, its update does
    // nothing.
    auto* hook = child->AddComponent<RunInUpdate>();
    float byComponent = 0;
    TweenHandle running = tweens.Scale(transform, glm::vec3(2), 1.0).OnUpdate(Note("update")).OnComplete(Note("done"));
    TweenHandle waiting = tweens.LocalMove(child->GetTransform(), glm::vec3(5), 1.0).SetDelay(2).OnComplete(Note("w"));
    TweenHandle owned = Ramp(1.0, byComponent).SetTarget(hook).OnComplete(Note("owned"));
    TweenHandle completed = tweens.LocalRotate(transform, glm::vec3(0, 0, 90), 1.0).OnComplete(Note("rotated"));
    engine.Step(0.25);
    engine.Destroy(panel);
    trace.clear();
    // The running tween is the one with an update callback, so a single note shows that this frame
    // was stepped.
    engine.Step(0.25);
    EXPECT_EQ(trace, (std::vector<std::string>{"update"})) << "the frame of the destroy is still stepped";
    trace.clear();
    // No step runs between the end of that frame and this check, so the handles must read as
    // inactive as soon as the target is gone.
    EXPECT_FALSE(running.IsActive() || waiting.IsActive() || owned.IsActive())
        << "they end in the next step at the latest";
    completed.Complete();
    // These frames bring the clock to 2.5 seconds, past the 2 second delay, so the waiting tween
    // would have started by now.
    Frames(8, 0.25);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_TRUE(uncaught.empty());
}

TEST_F(TweenTest, ATweenMayKillItselfOrOthersFromItsCallbacks) {
    float self = 0, later = 0, fromCompletion = 0, survivor = 0;
    TweenHandle killsItself = Ramp(1.0, self);
    // The handle is stored before the callback is set because the callback captures it by
    // reference.
    killsItself.OnUpdate([&] {
        if (self >= 0.5f) killsItself.Kill(true); // completing itself from inside its own step
    });
    killsItself.OnComplete(Note("self done"));
    // Declared before the killer and filled in after it: the killer has to be created first to be
    // stepped first, yet its callback needs the handle.
    TweenHandle victim;
    Ramp(0.5, fromCompletion).OnComplete([&] {
        victim.Kill();
        tweens.KillByTarget(&transform);
        trace.push_back("killer done");
    });
    victim = Ramp(1.0, later).OnComplete(Note("victim done"));
    tweens.Scale(transform, glm::vec3(3), 1.0);
    TweenHandle last = Ramp(1.0, survivor);
    last.OnComplete([&] { last.Kill(); });
    engine.Step(0.25);
    engine.Step(0.25);
    EXPECT_EQ(trace, (std::vector<std::string>{"self done", "killer done"}));
    EXPECT_FLOAT_EQ(later, 0.25f) << "killed before its turn in the step";
    // Like the victim, the scale tween misses the second step. A quarter of the way along OutQuad
    // is 1 - 0.75 * 0.75 = 0.4375, so the scale stays at 1 + 2 * 0.4375 = 1.875.
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1) + (glm::vec3(3) - glm::vec3(1)) * EaseValue(kDefaultEase, 0.25f));
    Frames(2, 0.25);
    EXPECT_EQ(survivor, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillAllFromACallbackEndsEveryTweenItsOwnOneToo) {
    float a = 0, b = 0;
    Ramp(0.25, a).OnComplete([&] {
        // This also ends the tween whose completion is being run, so the step must cope with its
        // current tween vanishing, and must not sweep away the one created next.
        tweens.KillAll();
        Ramp(1.0, b); // made after the kill: it lives
    });
    Ramp(1.0, b).OnComplete(Note("never"));
    engine.Step(0.25);
    // The one left is the tween made in the callback. It writes the same b as the killed one, so
    // the empty trace below is what proves that the old one never finished.
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Frames(4, 0.25);
    EXPECT_EQ(b, 1.0f);
    EXPECT_TRUE(trace.empty());
}

// A callback that throws is reported once per call with the tween's name and target; the tween goes on, and
// so do the others.
TEST_F(TweenTest, ACallbackThatThrowsIsReportedAndTweensGoOn) {
    float v = 0, other = 0;
    int updates = 0;
    tweens.Scale(transform, glm::vec3(2), 0.5)
        .SetName("Pop")
        .OnUpdate([&] {
            // Throws in the first of two updates, so the second update and the completion show
            // that the tween went on.
            if (++updates == 1) throw std::runtime_error("no frame");
        })
        .OnComplete([] { throw std::runtime_error("no close"); });
    // An int carries no message, so it is reported as an unknown exception.
    Ramp(0.5, v).OnComplete([] { throw 42; });
    Ramp(0.5, other).OnComplete(Note("other done"));
    Frames(2, 0.25);
    // The update failure comes from the first frame, the completions from the second in the order
    // of creation. The last tween was given no name or target, so its report uses 'FromTo' and
    // leaves the target out.
    EXPECT_EQ(uncaught, (std::vector<std::string>{
                            "Tween 'Pop' of 'Panel' (Transform): the update callback failed: no frame",
                            "Tween 'Pop' of 'Panel' (Transform): the completion callback failed: no close",
                            "Tween 'FromTo': the completion callback failed: unknown exception",
                        }));
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2));
    EXPECT_EQ(trace, std::vector<std::string>{"other done"});
}

} // namespace
} // namespace lumbera::test
