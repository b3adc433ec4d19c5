// Events of the main-thread queue are independent: one that raises is reported under its name and the rest
// of its batch still runs, in the frame step and between frames alike.
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lumbera;

namespace {

class MainThreadQueueTest : public ::testing::Test {
protected:
    // Three events; the second raises.
    void PostBatch() {
        engine.Queue().Post([this] { ran.push_back(1); });
        engine.Queue().Post(
            [this] {
                ran.push_back(2);
                throw std::runtime_error("second broke");
            },
            "host message");
        engine.Queue().Post([this] { ran.push_back(3); });
    }

    std::vector<int> ran;
    std::vector<std::string> uncaught;
    Engine engine;
    LogCapture log{engine.GetLog()};
};

TEST_F(MainThreadQueueTest, AnEventThatRaisesLeavesTheRestOfItsBatch) {
    engine.SetUncaughtErrorHandler([this](const std::string& text) { uncaught.push_back(text); });
    const std::vector<std::function<void()>> deliveries = {
        [this] { engine.Step(0.02); },            // at the start of a frame
        [this] { engine.DeliverQueuedEvents(); }, // between frames
    };
    for (const auto& deliver : deliveries) {
        ran.clear();
        uncaught.clear();
        log.Clear();
        PostBatch();
        deliver();
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(log.Entries()[0].text, "host message: second broke");
        EXPECT_EQ(uncaught, (std::vector<std::string>{"host message: second broke"}));
        EXPECT_TRUE(engine.Queue().Empty());
    }
}

TEST_F(MainThreadQueueTest, EventsPostedByEventsRunInTheSameDeliveryAndAnUnnamedOneIsCalledSo) {
    engine.Queue().Post([this] {
        ran.push_back(1);
        engine.Queue().Post([] { throw 42; }); // not even an exception class
        engine.Queue().Post([this] { ran.push_back(2); });
    });
    engine.DeliverQueuedEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(log.Entries()[0].text, "queued event: unknown exception");
}

// The queue reuses its batch storage between deliveries; an event that delivers the queue itself (a modal wait
// inside a handler) must neither lose nor repeat events.
TEST_F(MainThreadQueueTest, AnEventThatDeliversTheQueueItselfRunsEveryEventOnce) {
    for (int round = 0; round < 3; ++round) {
        ran.clear();
        engine.Queue().Post([this] {
            ran.push_back(1);
            engine.Queue().Post([this] { ran.push_back(3); });
            engine.DeliverQueuedEvents();
        });
        engine.Queue().Post([this] { ran.push_back(2); });
        engine.DeliverQueuedEvents();
        EXPECT_EQ(ran, (std::vector<int>{1, 3, 2})) << "round " << round;
        EXPECT_TRUE(engine.Queue().Empty());
    }
}

} // namespace
