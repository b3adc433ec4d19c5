/*
 * Exercises coroutine tasks and delayed calls on a scheduler driven by hand, one simulated frame
 * at a time. Each frame advances the clock, runs an optional update callback, then the task phase
 * and the end-of-frame phase. Tasks record what they did with the frame and phase in a shared
 * trace, and guards record when a coroutine's locals are destroyed, so one comparison covers both
 * timing and lifetime. The tests go through the kinds of wait, nested tasks, stopping from outside
 * and inside, ownership by scene objects, exceptions, and delayed invokes.
 */
#include "engine/tasks/FrameTask.h"
#include "engine/scene/Engine.h"
#include "engine/tasks/TaskScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera {
namespace {

using Trace = std::vector<std::string>;

// Writes "~name" into the trace when destroyed, so tests see a task's locals go.
class Guard {
public:
    Guard(Trace& trace, std::string name) : trace_(&trace), name_(std::move(name)) {}
    // A guard passed by value to a coroutine is moved into the coroutine's frame. Clearing the
    // source pointer keeps the emptied guard silent, so each name is written once.
    Guard(Guard&& other) noexcept : trace_(std::exchange(other.trace_, nullptr)), name_(std::move(other.name_)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
        if (trace_) trace_->push_back("~" + name_);
    }

private:
    Trace* trace_;
    std::string name_;
};

// Has the IsDone member that lets a task await it. As an aggregate it can be made finished in
// place with FakeOperation{true}.
struct FakeOperation {
    bool done = false;
    bool fail = false;
    bool IsDone() const {
        // Checked before done, so a failing operation throws whatever its done flag says.
        if (fail) throw std::runtime_error("operation broke");
        return done;
    }
};

// Drives a scheduler over a hand-advanced clock, in the frame loop's order. Objects come from a real engine's
// registry; the engine's own scheduler is not used.
class FrameTaskTest : public testing::Test {
public:
    FrameTaskTest() {
        // Failures arrive here as text, so tests can compare the exact messages and their order.
        tasks.SetErrorHandler([this](const std::string& m) { errors.push_back(m); });
    }

    // One frame: advance the clocks, run `update` where components' per-frame calls go, then both phases.
    void Frame(const std::function<void()>& update = {}, double realDelta = 0.125) {
        ++time.frameCount;
        time.unscaledDeltaTime = realDelta;
        // Only game time is scaled; a timeScale of 0 freezes it while the real clocks below go on.
        time.deltaTime = realDelta * time.timeScale;
        time.time += time.deltaTime;
        time.unscaledTime += realDelta;
        time.realtimeSinceStartup += realDelta;
        // The phase name is set before the work it covers, since Mark reads it at the moment a
        // task runs.
        phase = "update";
        if (update) update();
        phase = "tasks";
        tasks.RunFramePhase();
        phase = "end";
        tasks.RunEndOfFramePhase();
        phase = "idle";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // "frame:phase", the moment a task records.
    std::string Now() const { return std::to_string(time.frameCount) + ":" + phase; }
    void Mark(const std::string& what) { trace.push_back(what + "@" + Now()); }

    // Goes through the phases in one body. The name is taken by value, so it lives in the
    // coroutine frame across the waits; a reference to a temporary would dangle after the first
    // one.
    FrameTask Steps(std::string name) {
        Mark(name + " start");
        co_await NextFrame{};
        Mark(name + " next");
        co_await EndOfFrame{};
        Mark(name + " end");
        co_await EndOfFrame{};
        Mark(name + " end again");
        co_await Seconds{0};
        Mark(name + " seconds0");
    }

    // Works with whatever can be awaited. The wait is a by-value parameter, so it is stored in the
    // coroutine frame and outlives the suspension.
    template <class W> FrameTask WaitOnce(std::string name, W wait) {
        Mark(name + " start");
        co_await std::move(wait);
        Mark(name + " done");
    }

    // Never finishes by itself, so "~name" in the trace means that something destroyed the
    // suspended frame.
    FrameTask Forever(std::string name) {
        Guard g(trace, name);
        for (;;) co_await NextFrame{};
    }

    Engine engine; // only for objects and their registry
    Time time;
    std::string phase = "idle";
    Trace trace;
    std::vector<std::string> errors;
    // Declared last because it is built from the clock and the registry, and so destroyed first:
    // tasks still parked at the end of a test run their guards while the trace exists.
    TaskScheduler tasks{time, engine.Registry()};
};

TEST_F(FrameTaskTest, WaitsResumeInTheirPhaseAndFrame) {
    // The second EndOfFrame begins inside frame 2's end phase and so waits for frame 3's. The
    // zero-second wait then begins in frame 3's end phase and is taken by frame 4's task phase.
    Frame([&] { tasks.Start(Steps("a"), {}); });
    Frames(4);
    EXPECT_EQ(trace,
              (Trace{"a start@1:update", "a next@2:tasks", "a end@2:end", "a end again@3:end", "a seconds0@4:tasks"}));
    EXPECT_EQ(tasks.RunningCount(), 0u);
    EXPECT_TRUE(errors.empty());
}

// A wait begun inside a phase is never taken by that same pass, wherever the task was started.
TEST_F(FrameTaskTest, WaitsBegunInsideAPhaseGoToTheNextPass) {
    enum class From { Update, TaskPhase, EndPhase };
    struct Case {
        const char* name;
        From from;    // where frame 1's work starts the probe
        bool waitEnd; // the probe waits EndOfFrame, else NextFrame
        std::string expected;
    };
    const Case cases[] = {
        {"update, next frame", From::Update, false, "probe done@2:tasks"},
        {"update, end of frame", From::Update, true, "probe done@1:end"},
        {"task phase, next frame", From::TaskPhase, false, "probe done@2:tasks"},
        {"task phase, end of frame", From::TaskPhase, true, "probe done@1:end"},
        {"end phase, next frame", From::EndPhase, false, "probe done@2:tasks"},
        {"end phase, end of frame", From::EndPhase, true, "probe done@2:end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the frame count, so the first frame of each case is number 1 as the expected
        // strings assume.
        time = Time{};
        trace.clear();
        auto startProbe = [this, &c] {
            if (c.waitEnd)
                tasks.Start(WaitOnce("probe", EndOfFrame{}), {});
            else
                tasks.Start(WaitOnce("probe", NextFrame{}), {});
        };
        // Captures nothing and takes its inputs as parameters, because parameters are copied into
        // the coroutine frame while captures would stay in the lambda object.
        auto launcher = [](From from, std::function<void()> start) -> FrameTask {
            if (from == From::EndPhase) co_await EndOfFrame{};
            start();
        };
        Frame([&] {
            if (c.from == From::Update)
                startProbe();
            else if (c.from == From::TaskPhase)
                tasks.Invoke({}, startProbe, 0);
            else
                tasks.Start(launcher(c.from, startProbe), {});
        });
        Frames(2);
        // One entry is the probe's start and the other its end; a missing second entry would make
        // the index below invalid.
        ASSERT_EQ(trace.size(), 2u);
        EXPECT_EQ(trace[1], c.expected);
        EXPECT_EQ(tasks.RunningCount(), 0u);
    }
}

TEST_F(FrameTaskTest, StartRunsTheBodyUpToTheFirstWait) {
    TaskHandle h;
    // The first part of the body runs inside Start itself, which is why the mark carries the
    // update phase and not the task phase.
    Frame([&] { h = tasks.Start(WaitOnce("a", NextFrame{}), {}); });
    EXPECT_EQ(trace, (Trace{"a start@1:update"}));
    EXPECT_TRUE(h.Running());
    EXPECT_EQ(tasks.RunningCount(), 1u);

    auto instant = [](Trace& t) -> FrameTask {
        t.push_back("ran");
        co_return;
    };
    // A body without a wait finishes before Start returns, so the handle is already not running.
    TaskHandle done = tasks.Start(instant(trace), {});
    EXPECT_EQ(trace.back(), "ran");
    EXPECT_FALSE(done.Running());
    EXPECT_FALSE(TaskHandle{}.Running());
}

TEST_F(FrameTaskTest, UnstartedTaskRunsNothingAndFreesItsFrame) {
    // Calling a coroutine here only builds its frame and moves the parameters in; the body waits
    // for Start.
    auto body = [](Trace& t, [[maybe_unused]] Guard g) -> FrameTask {
        t.push_back("body");
        co_return;
    };
    {
        FrameTask task = body(trace, Guard(trace, "param"));
        // Ownership of the frame moves along, leaving the first task empty. The frame is destroyed
        // once, by the second task at the end of the scope, which gives the single "~param".
        FrameTask moved = std::move(task);
        EXPECT_FALSE(task.Valid());
        EXPECT_TRUE(moved.Valid());
        EXPECT_FALSE(tasks.Start(std::move(task), {}).Running()); // the empty one
    }
    EXPECT_EQ(trace, (Trace{"~param"}));
}

// The wait begins in frame 1, after the clock has advanced. At half speed game time is then
// 0.0625, so 0.25 s is due at 0.3125, which frame 5 reaches. Real time stands at 0.125, so the
// same wait is due at 0.375, in frame 3.
TEST_F(FrameTaskTest, SecondsFollowGameTimeAndRealSecondsRealTime) {
    // 0.125 s of real time per frame; at scale 0.5, 0.0625 s of game time.
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double scale;
        bool real;
        double seconds;
        int frame; // first frame that resumes it; 0: none within 10 frames
    };
    const Case cases[] = {
        {"game 0.25 at half speed", 0.5, false, 0.25, 5}, {"real 0.25 at half speed", 0.5, true, 0.25, 3},
        {"game 0.25 at full speed", 1, false, 0.25, 3},   {"game time paused", 0, false, 0.1, 0},
        {"real time while paused", 0, true, 0.1, 2},      {"zero waits a frame", 1, false, 0, 2},
        {"negative waits a frame", 1, false, -3, 2},      {"NaN waits a frame", 1, false, std::nan(""), 2},
        {"real zero waits a frame", 1, true, 0, 2},       {"infinite never ends", 1, false, inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        time = Time{};
        time.timeScale = c.scale;
        TaskHandle h;
        Frame([&] {
            h = c.real ? tasks.Start(WaitOnce("w", RealSeconds{c.seconds}), {})
                       : tasks.Start(WaitOnce("w", Seconds{c.seconds}), {});
        });
        // With the frame above this makes ten, the limit that a case with frame 0 is checked
        // against.
        Frames(9);
        if (c.frame) {
            ASSERT_EQ(trace.size(), 2u);
            EXPECT_EQ(trace[1], "w done@" + std::to_string(c.frame) + ":tasks");
        } else {
            EXPECT_EQ(trace.size(), 1u);
            // A task still parked would outlive its case and could write into a later case's trace
            // once the clock is reset.
            tasks.Stop(h);
        }
    }
}

TEST_F(FrameTaskTest, ChildRunsInsideTheParentAndHandsBackAtOnce) {
    auto child = [](FrameTaskTest* f) -> FrameTask {
        f->Mark("child start");
        co_await NextFrame{};
        co_await NextFrame{};
        f->Mark("child end");
    };
    // The child's factory comes in as a parameter, which keeps both lambdas free of captures.
    auto parent = [](FrameTaskTest* f, auto makeChild) -> FrameTask {
        f->Mark("parent start");
        // The child starts at once, within the parent's own start. When it ends in frame 3, the
        // parent goes on in that same pass without losing a frame.
        co_await makeChild(f);
        f->Mark("parent after child");
        co_await FrameTask{}; // an empty task is no wait
        f->Mark("parent end");
    };
    TaskHandle h;
    Frame([&] { h = tasks.Start(parent(this, child), {}); });
    // The child is not counted separately: parent and child make up one running task.
    EXPECT_EQ(tasks.RunningCount(), 1u);
    Frames(3);
    EXPECT_EQ(trace, (Trace{"parent start@1:update", "child start@1:update", "child end@3:tasks",
                            "parent after child@3:tasks", "parent end@3:tasks"}));
    EXPECT_FALSE(h.Running());
}

TEST_F(FrameTaskTest, StoppingAParentDestroysItsChildFirst) {
    auto child = [](Trace& t) -> FrameTask {
        Guard g(t, "child");
        for (;;) co_await NextFrame{};
    };
    auto parent = [](Trace& t, auto makeChild) -> FrameTask {
        Guard g(t, "parent");
        co_await makeChild(t);
    };
    // Started outside a frame; both bodies run to the child's first wait, so both guards exist
    // before the stop.
    TaskHandle h = tasks.Start(parent(trace, child), {});
    Frames(2);
    tasks.Stop(h);
    // The child was created inside the parent's co_await, so it goes while the parent's locals are
    // still there.
    EXPECT_EQ(trace, (Trace{"~child", "~parent"}));
    EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(FrameTaskTest, WaitingOnAHandleEndsWithThatTask) {
    TaskHandle worker;
    Frame([&] {
        auto work = [](FrameTaskTest* f) -> FrameTask {
            co_await NextFrame{};
            co_await NextFrame{};
            f->Mark("worker end");
        };
        worker = tasks.Start(work(this), {});
        // The handle is already filled in, as the worker was started first. The worker's two waits
        // end in frame 3, and the waiter is woken in that same pass.
        tasks.Start(WaitOnce("waiter", worker), {});
    });
    Frames(3);
    EXPECT_EQ(trace, (Trace{"waiter start@1:update", "worker end@3:tasks", "waiter done@3:tasks"}));

    // A handle that is no longer running, or never was, does not suspend.
    trace.clear();
    tasks.Start(WaitOnce("late", worker), {});
    tasks.Start(WaitOnce("default", TaskHandle{}), {});
    EXPECT_EQ(trace, (Trace{"late start@4:idle", "late done@4:idle", "default start@4:idle", "default done@4:idle"}));
}

TEST_F(FrameTaskTest, AsyncOperationsResumeOnceDone) {
    FakeOperation byRef;
    auto shared = std::make_shared<FakeOperation>();
    std::shared_ptr<FakeOperation> null;
    // Takes the operation by reference, so the awaited object has to outlive the task; here it is
    // a local of the test.
    auto refWait = [](FrameTaskTest* f, FakeOperation& op) -> FrameTask {
        co_await op;
        f->Mark("ref done");
    };
    // The shared_ptr parameter is copied into the coroutine frame and keeps the operation alive
    // while the task waits.
    auto sharedWait = [](FrameTaskTest* f, std::shared_ptr<FakeOperation> op) -> FrameTask {
        co_await op;
        f->Mark("shared done");
    };
    // A temporary operation lives in the frame for as long as the co_await waits on it.
    struct View {
        const bool* done;
        bool IsDone() const { return *done; }
    };
    auto viewWait = [](FrameTaskTest* f, const bool* done) -> FrameTask {
        // The View is a temporary that must survive the suspension. It reads the flag through its
        // pointer, so it sees the change made in frame 2.
        co_await View{done};
        f->Mark("view done");
    };
    Frame([&] {
        tasks.Start(refWait(this, byRef), {});
        tasks.Start(sharedWait(this, shared), {});
        tasks.Start(sharedWait(this, null), {}); // null counts as done
        tasks.Start(WaitOnce("temporary", FakeOperation{true}), {});
        tasks.Start(viewWait(this, &byRef.done), {});
    });
    // Set during update, so the task phase of the same frame already sees it and the waiting tasks
    // finish in frame 2.
    Frame([&] { byRef.done = true; });
    Frame([&] { shared->done = true; });
    EXPECT_EQ(trace, (Trace{"shared done@1:update", "temporary start@1:update", "temporary done@1:update",
                            "ref done@2:tasks", "view done@2:tasks", "shared done@3:tasks"}));
}

TEST_F(FrameTaskTest, WaitUntilChecksEachFrame) {
    int polls = 0;
    bool open = false;
    Frame([&] {
        tasks.Start(WaitOnce("gate", WaitUntil{[&] {
                                 ++polls;
                                 return open;
                             }}),
                    {});
        // A WaitUntil without a function counts as true, so the task passes straight through.
        tasks.Start(WaitOnce("empty", WaitUntil{}), {});
    });
    Frames(2);
    Frame([&] { open = true; });
    EXPECT_EQ(trace,
              (Trace{"gate start@1:update", "empty start@1:update", "empty done@1:update", "gate done@4:tasks"}));
    EXPECT_EQ(polls, 5); // once at the co_await, then in frames 1 to 4
}

// The operation is neither done nor failing when the task starts, so the task parks. Frame 1 sets
// the failure in update, and the poll in the task phase throws; the exception surfaces at the
// co_await, where the body can catch it.
TEST_F(FrameTaskTest, ThrowingConditionsComeOutOfTheCoAwait) {
    FakeOperation op;
    auto body = [](FrameTaskTest* f, FakeOperation& op) -> FrameTask {
        try {
            co_await op;
        } catch (const std::exception& e) {
            f->Mark(std::string("caught ") + e.what());
        }
        try {
            // The bool return type has to be written out, since a lambda that only throws would be
            // deduced as void. This condition throws on its first check, so both marks fall in the
            // same phase.
            co_await WaitUntil{[]() -> bool { throw std::runtime_error("condition broke"); }};
        } catch (const std::exception& e) {
            f->Mark(std::string("caught ") + e.what());
        }
    };
    tasks.Start(body(this, op), {});
    Frame([&] { op.fail = true; });
    EXPECT_EQ(trace, (Trace{"caught operation broke@1:tasks", "caught condition broke@1:tasks"}));
    // Exceptions that the body catches itself never reach the error handler.
    EXPECT_TRUE(errors.empty());
}

// Stopping a task parked on any kind of wait destroys the frame with its awaiter and operands exactly once
// (run under AddressSanitizer, this catches operands destroyed twice).
TEST_F(FrameTaskTest, StoppingWhileParkedOnEachKindOfWait) {
    // Holds the things the waits below refer to. It is made anew for each case and outlives the
    // tasks, which are stopped before the loop body ends.
    struct Context {
        explicit Context(Trace& t) : trace(t) {}
        Trace& trace;
        FakeOperation operation;
        std::shared_ptr<FakeOperation> shared = std::make_shared<FakeOperation>();
        TaskHandle other;
    };
    using Make = FrameTask (*)(Context&);
    struct Case {
        const char* name;
        Make make;
    };
    const Case cases[] = {
        {"next frame",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await NextFrame{};
         }},
        {"end of frame",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await EndOfFrame{};
         }},
        {"seconds",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await Seconds{100};
         }},
        {"real seconds",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await RealSeconds{100};
         }},
        {"condition in place",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await WaitUntil{[] { return false; }};
         }},
        {"named condition",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             // A condition held in a local is awaited as an lvalue, unlike the temporary in the
             // case before, so the local and the wait must not both destroy it.
             WaitUntil never{[] { return false; }};
             co_await never;
         }},
        {"handle",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await c.other;
         }},
        {"operation",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await c.operation;
         }},
        {"shared operation",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             co_await c.shared;
         }},
        {"child",
         [](Context& c) -> FrameTask {
             Guard g(c.trace, "g");
             // The child's guard lives in a second frame nested in this one, so a stop has two
             // frames to take down.
             co_await [](Context& c) -> FrameTask {
                 Guard inner(c.trace, "child");
                 co_await NextFrame{};
             }(c);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        trace.clear();
        Context context(trace);
        // Has to be running before the case's task starts: waiting on a handle that is not running
        // would not suspend, and there would be no parked task to stop.
        context.other = tasks.Start(Forever("other"), {});
        TaskHandle h = tasks.Start(k.make(context), {});
        ASSERT_TRUE(h.Running());
        tasks.Stop(h);
        // Stopped after the task under test, so its entry is the last in the trace and can be
        // checked and removed before the comparison.
        tasks.Stop(context.other);
        EXPECT_EQ(trace.back(), "~other");
        trace.pop_back();
        EXPECT_EQ(trace, std::string(k.name) == "child" ? (Trace{"~child", "~g"}) : (Trace{"~g"}));
        // Only the context's own pointer is left, so whatever copy the wait may have held has been
        // released.
        EXPECT_EQ(context.shared.use_count(), 1);
    }
}

TEST_F(FrameTaskTest, TaskStoppingItselfRunsToItsNextWaitThenGoes) {
    TaskHandle self;
    // Takes a pointer to the handle because the handle is assigned only when Start returns. The
    // body first reads it after a wait, by which time it is set.
    auto body = [](FrameTaskTest* f, TaskHandle* self) -> FrameTask {
        Guard g(f->trace, "local");
        co_await NextFrame{};
        // The frame can't be destroyed while its own code is running. The handle reports stopped
        // at once, but the body goes on to its next co_await.
        f->tasks.Stop(*self);
        f->Mark(self->Running() ? "still running" : "stopped");
        co_await WaitUntil{}; // already true, but a stopped task goes no further
        f->Mark("after wait");
    };
    self = tasks.Start(body(this, &self), {});
    Frame();
    EXPECT_EQ(trace, (Trace{"stopped@1:tasks", "~local"}));
    EXPECT_EQ(tasks.RunningCount(), 0u);
    Frames(2);
    // The two entries from frame 1 are still all there is, so the stopped task was not resumed
    // again.
    EXPECT_EQ(trace.size(), 2u);
}

// The condition runs inside the task's own frame: stopping the task from there must wait until it returns.
TEST_F(FrameTaskTest, ConditionThatStopsItsOwnTask) {
    TaskHandle self;
    auto body = [](FrameTaskTest* f, TaskHandle* self) -> FrameTask {
        Guard g(f->trace, "local");
        // The first call, at the co_await, returns false and parks the task. The second, in frame
        // 1's task phase, stops the task and returns true; the stop wins and the body does not go
        // on.
        co_await WaitUntil{[f, self, calls = 0]() mutable {
            if (++calls == 2) f->tasks.Stop(*self);
            return calls == 2;
        }};
        f->Mark("never");
    };
    self = tasks.Start(body(this, &self), {});
    Frames(2);
    EXPECT_EQ(trace, (Trace{"~local"}));
    EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(FrameTaskTest, StoppingOthersFromInsideATask) {
    // The stopper stops a parked task, and the task that started it (suspended in the middle of Start).
    TaskHandle parked = tasks.Start(Forever("parked"), {});
    TaskHandle outer;
    // Stops two tasks in different states: the first is parked and is destroyed on the spot, while
    // the second is in the middle of the Start call that runs this body and has to survive until
    // its own next wait.
    auto stopper = [](FrameTaskTest* f, TaskHandle* victims) -> FrameTask {
        f->tasks.Stop(victims[0]);
        f->tasks.Stop(victims[1]);
        f->Mark("stopper done");
        co_return;
    };
    auto starter = [](FrameTaskTest* f, auto stopper, TaskHandle* victims) -> FrameTask {
        Guard g(f->trace, "outer");
        co_await NextFrame{};
        f->tasks.Start(stopper(f, victims), {});
        f->Mark("outer goes on");
        co_await NextFrame{};
        f->Mark("outer resumed");
    };
    TaskHandle victims[2];
    outer = tasks.Start(starter(this, stopper, victims), {});
    // Filled in before a frame runs, because the stopper reads the array as soon as the starter
    // wakes in frame 1.
    victims[0] = parked;
    victims[1] = outer;
    Frames(3);
    // "~parked" comes before "stopper done", as that stop takes effect immediately. "~outer" comes
    // last, after the starter has returned from Start and reached its second NextFrame.
    EXPECT_EQ(trace, (Trace{"~parked", "stopper done@1:tasks", "outer goes on@1:tasks", "~outer"}));
    EXPECT_FALSE(parked.Running());
    EXPECT_FALSE(outer.Running());
    EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(FrameTaskTest, StopLaterInTheSamePassSkipsTheTask) {
    TaskHandle second;
    auto first = [](FrameTaskTest* f, TaskHandle* other) -> FrameTask {
        co_await NextFrame{};
        f->tasks.Stop(*other);
    };
    tasks.Start(first(this, &second), {});
    // Started after the first task, so both are due in the same pass and the first is resumed
    // earlier. By the time the pass reaches this one it has been stopped and must be skipped.
    second = tasks.Start(WaitOnce("second", NextFrame{}), {});
    Frames(2);
    EXPECT_EQ(trace, (Trace{"second start@0:idle"}));
}

TEST_F(FrameTaskTest, StopOwnedByDestroysOnlyThatOwnersTasks) {
    SceneObject* a = engine.CreateObject("a");
    SceneObject* b = engine.CreateObject("b");
    TaskHandle a1 = tasks.Start(Forever("a1"), a->Id());
    TaskHandle a2 = tasks.Start(Forever("a2"), a->Id());
    TaskHandle b1 = tasks.Start(Forever("b1"), b->Id());
    // An empty owner id means the task belongs to no object, so stopping by owner leaves it alone.
    TaskHandle e1 = tasks.Start(Forever("engine"), {});
    Frame();
    tasks.StopOwnedBy(a->Id());
    // Sorted because the order in which one owner's tasks are destroyed is not part of what is
    // checked.
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, (Trace{"~a1", "~a2"}));
    EXPECT_FALSE(a1.Running());
    EXPECT_FALSE(a2.Running());
    EXPECT_TRUE(b1.Running());
    EXPECT_TRUE(e1.Running());
    EXPECT_EQ(tasks.RunningCount(), 2u);

    tasks.StopOwnedBy(a->Id()); // nothing left: harmless
    // An id that no task was started with matches nothing and leaves the count as it was.
    tasks.StopOwnedBy(ObjectId{12345, 7});
    EXPECT_EQ(tasks.RunningCount(), 2u);
}

TEST_F(FrameTaskTest, StopOwnedByFromInsideOneOfTheOwnersTasks) {
    SceneObject* a = engine.CreateObject("a");
    auto deactivator = [](FrameTaskTest* f, ObjectId owner) -> FrameTask {
        Guard g(f->trace, "self");
        // Started at time 0, so 0.2 s is first reached in frame 2, at 0.25.
        co_await Seconds{0.2};
        // The call covers the calling task too. The parked sibling is destroyed at once, while
        // this one runs on to its next wait and is destroyed there.
        f->tasks.StopOwnedBy(owner);
        f->Mark("after stop");
        co_await NextFrame{};
        f->Mark("never");
    };
    tasks.Start(Forever("sibling"), a->Id());
    tasks.Start(deactivator(this, a->Id()), a->Id());
    Frames(3);
    EXPECT_EQ(trace, (Trace{"~sibling", "after stop@2:tasks", "~self"}));
    EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(FrameTaskTest, TasksOfAReleasedOwnerAreDropped) {
    SceneObject* a = engine.CreateObject("a");
    // Kept aside because the object is gone after DestroyImmediate, while its id can still be
    // resolved, to null.
    ObjectId id = a->Id();
    TaskHandle h = tasks.Start(Forever("orphan"), id);
    engine.DestroyImmediate(a);
    ASSERT_EQ(engine.Registry().Resolve(id), nullptr);
    // This scheduler is not the engine's own and is not told of the destruction here; the task is
    // dropped when the frame runs.
    Frame();
    EXPECT_EQ(trace, (Trace{"~orphan"}));
    EXPECT_FALSE(h.Running());

    // Start does not throw for a dead owner: it reports the id to the error handler and returns a
    // handle that is not running.
    TaskHandle refused = tasks.Start(Forever("refused"), id);
    EXPECT_FALSE(refused.Running());
    EXPECT_EQ(errors, (std::vector<std::string>{"Failed to start frame task: owner object " + std::to_string(id.slot) +
                                                ":" + std::to_string(id.version) + " is not alive"}));
}

TEST_F(FrameTaskTest, ExceptionsEndOnlyTheFailingTask) {
    SceneObject* a = engine.CreateObject("a");
    // One body covers both moments of failure: with atStart it throws inside Start, otherwise in
    // the next task phase.
    auto thrower = [](Trace& t, bool atStart) -> FrameTask {
        Guard g(t, "thrower");
        if (!atStart) co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    auto odd = []() -> FrameTask {
        co_await NextFrame{};
        // Not derived from std::exception, so there is no message to report and the text becomes
        // "unknown exception".
        throw 42;
    };
    TaskHandle survivor = tasks.Start(Forever("survivor"), {});
    // The exception does not leave Start. It is reported, the frame is destroyed, and the caller
    // gets a handle that is not running.
    TaskHandle early = tasks.Start(thrower(trace, true), {});
    TaskHandle late = tasks.Start(thrower(trace, false), a->Id());
    tasks.Start(odd(), {});
    EXPECT_FALSE(early.Running());
    EXPECT_TRUE(late.Running());
    Frame();
    EXPECT_FALSE(late.Running());
    EXPECT_TRUE(survivor.Running());
    EXPECT_EQ(tasks.RunningCount(), 1u);
    EXPECT_EQ(trace, (Trace{"~thrower", "~thrower"}));
    std::string owner = std::to_string(a->Id().slot) + ":" + std::to_string(a->Id().version);
    // The failure in Start is reported first, then the two from frame 1 in the order those tasks
    // were started. Only the task with an owner has the object's slot and version in its message.
    EXPECT_EQ(errors,
              (std::vector<std::string>{"Frame task failed: boom", "Frame task of object " + owner + " failed: boom",
                                        "Frame task failed: unknown exception"}));
}

TEST_F(FrameTaskTest, FailingChildEndsAloneAndItsParentGoesOn) {
    auto child = [](Trace& t) -> FrameTask {
        Guard g(t, "child");
        co_await NextFrame{};
        throw std::runtime_error("child broke");
    };
    auto parent = [](FrameTaskTest* f, auto child) -> FrameTask {
        // The child's exception is not rethrown here. It goes to the error handler, and the parent
        // resumes in the same pass as if the child had ended normally.
        co_await child(f->trace);
        f->Mark("parent goes on");
    };
    tasks.Start(parent(this, child), {});
    Frame();
    EXPECT_EQ(trace, (Trace{"~child", "parent goes on@1:tasks"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"Frame task failed: child broke"}));
}

TEST_F(FrameTaskTest, DestroyingTheSchedulerDestroysItsTasks) {
    TaskHandle h;
    {
        TaskScheduler local(time, engine.Registry());
        h = local.Start(Forever("kept"), {});
        EXPECT_TRUE(h.Running());
    }
    EXPECT_EQ(trace, (Trace{"~kept"}));
    // A handle may outlive its scheduler and can still be asked; it answers that the task is not
    // running.
    EXPECT_FALSE(h.Running());
}

TEST_F(FrameTaskTest, InvokeRunsAtTheFirstPhaseItIsDue) {
    time.timeScale = 0.5; // 0.0625 s of game time per frame
    // Both lambdas hold the text by value, since the call is made long after mark has returned.
    auto mark = [this](std::string what) { return [this, what] { Mark(what); }; };
    Frame([&] {
        tasks.Invoke({}, mark("now"), 0);
        // Made at game time 0.0625, so it is due at 0.1875, which frame 3 reaches. The next call
        // has the same due time and runs after it, in the order they were made.
        tasks.Invoke({}, mark("later"), 0.125);
        tasks.Invoke({}, mark("same time, second"), 0.125);
        // Treated like a delay of 0: it runs after "now" and does not jump ahead for having a
        // smaller delay.
        tasks.Invoke({}, mark("negative"), -1);
        // The inner call is made while the task phase is running, so even with a delay of 0 it
        // goes to frame 2.
        tasks.Invoke(
            {}, [&] { tasks.Invoke({}, mark("made in the phase"), 0); }, 0);
        tasks.Invoke({}, {}, 0); // empty: ignored
    });
    Frames(3);
    EXPECT_EQ(trace, (Trace{"now@1:tasks", "negative@1:tasks", "made in the phase@2:tasks", "later@3:tasks",
                            "same time, second@3:tasks"}));
    EXPECT_EQ(tasks.PendingInvokeCount(), 0u);
}

TEST_F(FrameTaskTest, InvokeFollowsItsOwner) {
    SceneObject* inactive = engine.CreateObject("inactive");
    SceneObject* gone = engine.CreateObject("gone");
    SceneObject* cancelled = engine.CreateObject("cancelled");
    auto mark = [this](std::string what) { return [this, what] { Mark(what); }; };
    // The delay of 0.1 s is reached in the first frame, at 0.125 s.
    tasks.Invoke(inactive->Id(), mark("inactive owner"), 0.1);
    tasks.Invoke(gone->Id(), mark("released owner"), 0.1);
    tasks.Invoke(cancelled->Id(), mark("cancelled"), 0.1);
    tasks.Invoke(cancelled->Id(), mark("cancelled too"), 5);
    tasks.Invoke({}, mark("engine"), 0.1);
    // Deactivating an owner does not cancel its invokes; the call still comes through in frame 1.
    inactive->SetActive(false);
    engine.DestroyImmediate(gone);
    tasks.CancelInvokes(cancelled->Id());
    // Cancelling removed both of that owner's calls at once, whatever their delay. The released
    // owner's call is still counted, and is discarded without running when the phase reaches it.
    EXPECT_EQ(tasks.PendingInvokeCount(), 3u);
    Frame();
    EXPECT_EQ(trace, (Trace{"inactive owner@1:tasks", "engine@1:tasks"}));
    EXPECT_EQ(tasks.PendingInvokeCount(), 0u);
}

TEST_F(FrameTaskTest, FailingInvokeIsReportedAndOthersRun) {
    SceneObject* a = engine.CreateObject("a");
    tasks.Invoke(
        a->Id(), [] { throw std::runtime_error("bad call"); }, 0);
    // Due in the same pass, after the failing call, so it shows that the exception does not cut
    // the pass short.
    tasks.Invoke(
        {}, [this] { Mark("next"); }, 0);
    Frame();
    EXPECT_EQ(trace, (Trace{"next@1:tasks"}));
    std::string owner = std::to_string(a->Id().slot) + ":" + std::to_string(a->Id().version);
    EXPECT_EQ(errors, (std::vector<std::string>{"Invoke on object " + owner + " failed: bad call"}));
}

} // namespace
} // namespace lumbera
