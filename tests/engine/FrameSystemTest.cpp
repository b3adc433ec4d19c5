/*
 * Checks where named frame systems run relative to component callbacks within one engine step, and
 * how a pass copes when systems are added, removed or throw during it. Systems and a recording
 * component append to one shared trace, whose order is then compared as a whole.
 */
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera {
namespace {

class Recorder : public Component {
    LUMBERA_TYPE(Recorder, Component)
public:
    using Component::Component;
    // Has to be set before the first Step, because the callbacks write through it.
    std::vector<std::string>* trace = nullptr;
    void Update() override { trace->push_back("Update"); }
    void LateUpdate() override { trace->push_back("LateUpdate"); }
    void OnDestroy() override { trace->push_back("OnDestroy"); }
};

class FrameSystems : public ::testing::Test {
protected:
    void Add(FramePhase phase, const std::string& name) {
        engine.AddFrameSystem(phase, name, [this, name] { trace.push_back(name); });
    }
    Engine engine;
    LogCapture log{engine.GetLog()};
    std::vector<std::string> trace;
};

TEST_F(FrameSystems, RunInTheirPhasesAroundTheComponentsMoments) {
    SceneObject* o = engine.CreateObject("o");
    o->AddComponent<Recorder>()->trace = &trace;
    Add(FramePhase::BeforeDraw, "layout");
    Add(FramePhase::Late, "tweens");
    Add(FramePhase::Input, "pointer");
    Add(FramePhase::Late, "tweens 2");
    engine.Step(0.1);
    // Destruction waits for the step: the component still updates once more, and OnDestroy lands
    // after the Late systems and before BeforeDraw.
    engine.Destroy(o);
    engine.Step(0.1);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"pointer", "Update", "LateUpdate", "tweens", "tweens 2", "layout", "pointer",
                                        "Update", "LateUpdate", "tweens", "tweens 2", "OnDestroy", "layout"}));
}

TEST_F(FrameSystems, OneMayRemoveItselfOrAddAnotherAndOneThatThrowsLeavesTheRest) {
    uint64_t self = 0;
    int selfRuns = 0;
    self = engine.AddFrameSystem(FramePhase::Late, "once", [&] {
        ++selfRuns;
        engine.RemoveFrameSystem(self);
        engine.AddFrameSystem(FramePhase::Late, "added", [&] { trace.push_back("added"); });
    });
    engine.AddFrameSystem(FramePhase::Late, "faulty", [] { throw std::runtime_error("bad pass"); });
    Add(FramePhase::Late, "after");
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(selfRuns, 1);
    // A system added during a pass first runs in the next: frame 1 gives "after", frame 2 gives
    // "after" and then "added".
    EXPECT_EQ(trace, (std::vector<std::string>{"after", "after", "added"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "faulty: bad pass"));
}

} // namespace
} // namespace lumbera
