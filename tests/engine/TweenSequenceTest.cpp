// Sequences: placing tweens, waits and callbacks on one time line, their order however long a step, loops,
// the material colour flash, nesting, ending, and what cannot be added.
#include "TweenFixture.h"

#include <stdexcept>

namespace lumbera::test {
namespace {

// Tests share one fixture whose four floats receive the values of the ramps that Build places, so
// a test can read from them how far each part has come.
class TweenSequence : public TweenTest {
protected:
    // A:[0, 0.5]  D:[0.1, 0.2]  callback at 0.5  wait [0.5, 0.75]  B:[0.75, 1.25]  C:[0.75, 1.0]
    TweenHandle Build() {
        // Append and AppendInterval push the end of the line on: 0.5 after A, 0.75 after the wait,
        // 1.25 after B. Join goes to the start of the tween appended last, so C shares B's 0.75.
        // Insert takes an absolute time, and D, over by 0.2, does not lengthen the line.
        TweenHandle seq = tweens.Sequence();
        seq.Append(Ramp(0.5, a).OnComplete(Note("A done")))
            .AppendCallback(Note("call"))
            .AppendInterval(0.25)
            .Append(Ramp(0.5, b).OnComplete(Note("B done")))
            .Join(Ramp(0.25, c).OnComplete(Note("C done")))
            .Insert(0.1, Ramp(0.1, d).OnComplete(Note("D done")))
            .OnComplete(Note("sequence done"));
        return seq;
    }
    // A ramp writes values from 0 to 1, so a float still at -1 shows that its tween has written
    // nothing yet.
    float a = -1, b = -1, c = -1, d = -1;
};

TEST_F(TweenSequence, PlaysItsPartsOnItsTimeLine) {
    TweenHandle seq = Build();
    // One row per step of 0.25 s, so the rows stand for the times 0.25, 0.5, 0.75, 1.0 and 1.25.
    // At 0.75 B and C have just begun and write their start value 0; at 1.0 C is over while B is
    // halfway.
    const struct {
        std::vector<std::string> calls;
        float a, b, c;
    } frames[] = {
        {{"D done"}, 0.5f, -1, -1}, {{"A done", "call"}, 1, -1, -1},        {{}, 1, 0, 0},
        {{"C done"}, 1, 0.5f, 1},   {{"B done", "sequence done"}, 1, 1, 1},
    };
    for (const auto& f : frames) {
        // Clearing first makes each row list the calls of its own step only.
        trace.clear();
        engine.Step(0.25);
        EXPECT_EQ(trace, f.calls);
        EXPECT_FLOAT_EQ(a, f.a);
        EXPECT_FLOAT_EQ(b, f.b);
        EXPECT_FLOAT_EQ(c, f.c);
    }
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenSequence, OneLongStepCallsEverythingInTheOrderOfItsTimes) {
    // The step of 5 s passes the whole line of 1.25 s at once. Calls are sorted by time and not by
    // the order of adding: D, added last, ends at 0.2 and comes first, and C at 1.0 comes before B
    // at 1.25. At 0.5, where two calls meet, A's completion precedes the callback appended after
    // it.
    Build();
    engine.Step(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"D done", "A done", "call", "C done", "B done", "sequence done"}));
    // Four ramps that each reached 1, D included, give 4.
    EXPECT_EQ(a + b + c + d, 4.0f);
}

// The material colour flash: to the target colour and back to the recorded one, each over the same time;
// the second starts from where the first ended, and the flash ends after twice the time.
TEST_F(TweenSequence, AColourFlashGoesToItsTargetAndBack) {
    const glm::vec4 recorded{0.2f, 0.4f, 0.6f, 1}, target{1, 0, 0, 1};
    glm::vec4 colour = recorded;
    std::vector<glm::vec4> written;
    auto get = [&] { return colour; };
    auto set = [&](const glm::vec4& v) {
        colour = v;
        written.push_back(v);
    };
    int running = 1;
    TweenHandle flash = tweens.Sequence();
    flash.Append(tweens.To<glm::vec4>(get, set, target, 0.5))
        .Append(tweens.To<glm::vec4>(get, set, recorded, 0.5).OnComplete([&] { --running; }));
    // Two frames reach 0.5 s, where the first tween ends and the second begins in the same step.
    // The second reads its start only then, so its first write is the target; a start read when it
    // was made would have written the recorded colour here.
    Frames(2, 0.25);
    EXPECT_EQ(colour, target);
    EXPECT_EQ(written.back(), target) << "the second tween started from the first one's end";
    colour = {0, 1, 0, 1}; // changed from outside: the second tween goes on from its own start
    engine.Step(0.25);
    // Green runs from the target's 0 to the recorded 0.4, and 0.25 s is half of this tween. With
    // an eased value of 0.75 that gives 0.3; the 1 set from outside plays no part.
    EXPECT_FLOAT_EQ(colour.g, 0.4f * EaseValue(kDefaultEase, 0.5f));
    EXPECT_EQ(running, 1);
    engine.Step(0.25);
    EXPECT_EQ(colour, recorded);
    EXPECT_EQ(running, 0);
    EXPECT_FALSE(flash.IsActive());
}

TEST_F(TweenSequence, LoopsReplayTheCallbacksAndAYoyoPlaysTheValuesBackwards) {
    float v = 0;
    int calls = 0, done = 0;
    TweenHandle restart = tweens.Sequence();
    restart.Append(Ramp(0.5, v)).AppendCallback([&] { ++calls; }).SetLoops(3).OnComplete([&] { ++done; });
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // The time is now 0.75, which is 0.25 into the second pass, so the value is back at 0.5 and
    // the callback at 0.5 has been passed once.
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(v, 0.5f) << "into the second pass";
    EXPECT_EQ(calls, 1);
    // The rest of the loops fit into this one step: the two callbacks still due are both called,
    // but the completion of the whole comes once.
    engine.Step(10);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(done, 1);

    float w = 0;
    calls = 0;
    TweenHandle yoyo = tweens.Sequence();
    yoyo.Append(Ramp(0.5, w).OnComplete([&] { ++calls; })).SetLoops(2, LoopType::Yoyo);
    engine.Step(0.5);
    EXPECT_EQ(w, 1.0f);
    // The second pass runs from 1 down to 0 over 0.5 s, so 0.125 s of it takes off a quarter. The
    // step after it reaches 1.0 s, the end of both loops.
    engine.Step(0.125);
    EXPECT_FLOAT_EQ(w, 0.75f);
    engine.Step(0.375);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(calls, 1) << "completions are called in forward passes only";
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenSequence, SequencesNestAndTheirDelaysAndTweensDelaysShiftTheirPlace) {
    float inner = 0, outer = 0;
    TweenHandle child = tweens.Sequence();
    // The delay counts as part of the child's length, 0.25 + 0.5 = 0.75. With the parent's own
    // delay of 0.5 the inner ramp runs from 0.75 to 1.25 and the outer one from 1.25 to 1.5.
    child.Append(Ramp(0.5, inner).SetDelay(0.25)).OnComplete(Note("inner done"));
    TweenHandle parent = tweens.Sequence();
    parent.Append(child).Append(Ramp(0.25, outer).OnComplete(Note("outer done"))).SetDelay(0.5);
    engine.Step(0.5);
    EXPECT_EQ(inner, 0.0f);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(inner, 0.5f);
    engine.Step(0.25);
    EXPECT_EQ(trace, std::vector<std::string>{"inner done"});
    engine.Step(0.25);
    EXPECT_EQ(trace, (std::vector<std::string>{"inner done", "outer done"}));
    EXPECT_EQ(outer, 1.0f);
    EXPECT_FALSE(parent.IsActive() || child.IsActive());
}

// Killing a sequence ends its tweens; a tween inside one is not controlled alone, but its target's end
// drops it and the sequence goes on.
TEST_F(TweenSequence, EndingASequenceOrTheTargetOfOneOfItsTweens) {
    TweenHandle seq = Build();
    TweenHandle inside = tweens.Interval(1);
    // It lands after B, at 1.25, so its turn has not come when the calls below are made; its
    // handle still reports the state of the sequence.
    seq.Append(inside);
    engine.Step(0.25);
    inside.Pause();
    inside.Kill();
    EXPECT_TRUE(inside.IsPlaying()) << "it plays with its sequence";
    seq.Pause();
    EXPECT_FALSE(inside.IsPlaying());
    seq.Kill();
    EXPECT_FALSE(inside.IsActive());
    // 2.5 s would be enough for the rest of the line, so a part that survived the kill would leave
    // another entry in the trace.
    Frames(10, 0.25);
    EXPECT_EQ(trace, std::vector<std::string>{"D done"});

    SceneObject* doomed = engine.CreateObject("Doomed");
    TweenHandle flash = tweens.Sequence();
    flash.Append(tweens.Scale(doomed->GetTransform(), glm::vec3(2), 0.5).OnComplete(Note("scaled")))
        .Append(tweens.Scale(transform, glm::vec3(2), 0.5).OnComplete(Note("panel scaled")))
        .OnComplete(Note("flash done"));
    trace.clear();
    engine.Step(0.25);
    // The first tween is halfway when its target goes. It is dropped without its completion, and
    // the three frames left bring the line to 1.0 s, where the second tween and the sequence end.
    engine.DestroyImmediate(doomed);
    Frames(3, 0.25);
    EXPECT_EQ(trace, (std::vector<std::string>{"panel scaled", "flash done"}));
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2));
}

TEST_F(TweenSequence, OnlyAFreshTweenCanBeAdded) {
    float v = 0;
    TweenHandle seq = tweens.Sequence();
    TweenHandle started = Ramp(1, v).SetName("Started");
    TweenHandle member = Ramp(1, v).SetName("Member");
    TweenHandle ended = Ramp(1, v);
    // Joined before the step, so that the refusal below is for being in a sequence already.
    seq.Append(member);
    ended.Kill();
    // This step is what makes the tween named Started no longer fresh.
    engine.Step(0.1);
    // Gives back the message of the refusal so that its wording can be compared, or "accepted"
    // when nothing was thrown. An exception of another type is not caught and fails the test.
    auto refusal = [](auto&& add) {
        try {
            add();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal([&] { seq.Append(started); }),
              "Tween 'Started' has already started and cannot join Tween 'Sequence'");
    EXPECT_EQ(refusal([&] { tweens.Sequence().Append(member); }), "Tween 'Member' is already in a sequence");
    EXPECT_EQ(refusal([&] { seq.Append(ended); }), "cannot add a tween that has ended to Tween 'Sequence'");
    TweenHandle lone = tweens.Sequence();
    EXPECT_EQ(refusal([&] { lone.Append(lone); }), "Tween 'Sequence' cannot hold itself");
    TweenHandle outer = tweens.Sequence(), inner = tweens.Sequence();
    outer.Append(inner);
    // The check looks beyond the direct case: inner is already held by outer, so taking outer in
    // would close a ring.
    EXPECT_EQ(refusal([&] { inner.Append(outer); }), "Tween 'Sequence' cannot hold itself");
    EXPECT_EQ(refusal([&] { tweens.Append(started, Ramp(1, v)); }), "Tween 'Started' is not a sequence");
    EXPECT_EQ(refusal([&] { tweens.Append(ended, Ramp(1, v)); }), "cannot add to a sequence that has ended");
}

TEST_F(TweenSequence, AnEmptySequenceCompletesAtItsFirstStep) {
    // Endless loops of no length would never get on, yet the sequence completes in one step.
    tweens.Sequence().SetLoops(-1).OnComplete(Note("empty done"));
    TweenHandle calls = tweens.Sequence();
    // Callbacks take no time, so this sequence has no length either: each is called once and not
    // five times.
    calls.AppendCallback(Note("first")).AppendCallback(Note("second")).SetLoops(5);
    engine.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"empty done", "first", "second"}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

} // namespace
} // namespace lumbera::test
