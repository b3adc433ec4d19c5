#include "app/MainLoop.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace lumbera;

namespace {

// In its first frame it starts a worker that posts one event at once; the event notes the frame it saw.
class Poster : public Component {
    LUMBERA_TYPE(Poster, Component)
public:
    explicit Poster(SceneObject& o) : Component(o) {}
    ~Poster() override {
        if (worker.joinable()) worker.join();
    }
    void Update() override {
        if (worker.joinable()) return;
        Engine& engine = GetEngine();
        worker = std::thread([&engine, this] {
            engine.Queue().Post([&engine, this] {
                seenFrame = engine.GetTime().frameCount;
                engine.RequestQuit(0);
            });
        });
    }
    std::thread worker;
    int64_t seenFrame = -1;
};

// The poster's event asks to quit; the frame it saw tells that the loop delivered it in the gap after frame 1,
// as it arrived, rather than holding it back to a later frame (an unpaced manual clock has no gap: its frames
// may all be over before the worker posts).
TEST(MainLoop, EventsBetweenFramesArriveInTheGapOfTheRealAndThePacedClock) {
    struct Case {
        const char* name;
        MainLoop::Timing timing;
        int64_t seenFrame;
    };
    const Case cases[] = {
        {"real clock", {}, 1},
        // A long step: were the gap not cut short by the event, the run would wait ten seconds for frame 2.
        {"paced manual clock", {10.0, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.Settings().targetFrameRate = 1; // a long gap after the first frame
        auto* poster = engine.CreateObject("p")->AddComponent<Poster>();
        int64_t* seen = &poster->seenFrame;
        int64_t result = -1;
        // The poster goes with the scene at quit; keep what it saw.
        struct Keep : Component {
            LUMBERA_TYPE(Keep, Component)
        public:
            explicit Keep(SceneObject& o) : Component(o) {}
            void OnApplicationQuit() override { *out = *in; }
            int64_t* in = nullptr;
            int64_t* out = nullptr;
        };
        auto* keep = engine.CreateObject("k")->AddComponent<Keep>();
        keep->in = seen;
        keep->out = &result;
        MainLoop::Run(engine, c.timing, 5);
        EXPECT_EQ(result, c.seenFrame);
    }
}

TEST(MainLoop, ManualClockRunsExactlyTheFrameBudgetThenQuitsPacedOrNot) {
    for (bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        Engine engine;
        // Every frame's step is the fixed one, whatever wall time the pacing waited.
        std::vector<double> deltas;
        MainLoop::Run(engine, {0.03125, paced}, 8,
                      {[&](int64_t) { deltas.push_back(engine.GetTime().deltaTime); }, {}});
        EXPECT_EQ(engine.GetTime().frameCount, 8);
        EXPECT_DOUBLE_EQ(engine.GetTime().time, 0.25);
        EXPECT_EQ(deltas, std::vector<double>(8, 0.03125));
        EXPECT_TRUE(engine.HasQuit());
    }
}

} // namespace
