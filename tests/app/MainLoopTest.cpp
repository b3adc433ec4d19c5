#include "app/MainLoop.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <thread>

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

TEST(MainLoop, RealClockDeliversEventsBetweenFramesAtOnce) {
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
    MainLoop::Run(engine, std::nullopt, 5);
    // Delivered in the gap after frame 1, not held back to frame 2.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(engine.GetTime().frameCount, 1);
}

TEST(MainLoop, ManualClockRunsExactlyTheFrameBudgetThenQuits) {
    Engine engine;
    MainLoop::Run(engine, 0.25, 8);
    EXPECT_EQ(engine.GetTime().frameCount, 8);
    EXPECT_DOUBLE_EQ(engine.GetTime().time, 2.0);
    EXPECT_TRUE(engine.HasQuit());
}

} // namespace
