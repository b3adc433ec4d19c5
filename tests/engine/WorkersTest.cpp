// Background work: the hand-stepped workers tests use, the thread pool the app uses, and the engine's path
// from a job to its result on the main thread, also when the engine ends with work in flight.
#include "engine/core/ManualWorkers.h"
#include "engine/core/ThreadPoolWorkers.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace lumbera;

namespace {

// Counts, once, that the last copy of a job's captures has gone (run or dropped).
struct Released {
    explicit Released(std::atomic<int>& count) : count(count) {}
    ~Released() { ++count; }
    std::atomic<int>& count;
};

TEST(ManualWorkers, JobsWaitForTheTestAndRunInOrderWithThoseTheyPost) {
    ManualWorkers workers;
    std::vector<int> ran;
    workers.Post([&] { ran.push_back(1); });
    workers.Post([&] {
        ran.push_back(2);
        workers.Post([&] { ran.push_back(4); });
    });
    workers.Post([&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(workers.Pending(), 3u);
    EXPECT_TRUE(workers.RunNext());
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(workers.RunAll(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(workers.RunNext());
}

TEST(ManualWorkers, ShutdownDropsWaitingJobsAndLaterOnes) {
    std::atomic<int> released{0};
    bool ran = false;
    ManualWorkers workers;
    workers.Post([&, token = std::make_shared<Released>(released)] { ran = true; });
    workers.Shutdown();
    EXPECT_EQ(released, 1);
    workers.Post([&] { ran = true; });
    EXPECT_EQ(workers.RunAll(), 0u);
    EXPECT_FALSE(ran);
}

TEST(ThreadPoolWorkers, RunsJobsOffThePostingThread) {
    ThreadPoolWorkers pool(2);
    EXPECT_EQ(pool.ThreadCount(), 2u);
    std::promise<std::thread::id> where;
    pool.Post([&] { where.set_value(std::this_thread::get_id()); });
    EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
}

TEST(ThreadPoolWorkers, EndingItLeavesNoJobRunningOrWaiting) {
    std::atomic<int> released{0};
    std::atomic<int> ran{0};
    constexpr int kJobs = 50;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    auto pool = std::make_unique<ThreadPoolWorkers>(1);
    pool->Post([&, go, token = std::make_shared<Released>(released)] {
        started.set_value();
        go.wait();
        ++ran;
    });
    for (int i = 1; i < kJobs; ++i) pool->Post([&, token = std::make_shared<Released>(released)] { ++ran; });
    started.get_future().wait(); // the first job runs, the others wait behind it
    release.set_value();
    pool->Shutdown();
    // Every job ran or was dropped, and none is left to run later.
    EXPECT_EQ(released, kJobs);
    const int ranBefore = ran;
    EXPECT_GE(ranBefore, 1);
    pool->Post([&] { ++ran; });
    pool.reset();
    EXPECT_EQ(ran, ranBefore);
}

class EngineWorkers : public ::testing::Test {
protected:
    EngineWorkers() {
        auto manual = std::make_unique<ManualWorkers>();
        workers = manual.get();
        engine->SetWorkers(std::move(manual));
    }

    void EndEngine() {
        log.reset();
        engine.reset();
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>(engine->GetLog());
    ManualWorkers* workers = nullptr;
};

TEST_F(EngineWorkers, AResultReachesTheMainThreadAtTheStartOfTheFrameAfterTheWork) {
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    engine->RunInBackground([&] { seen.push_back("work"); },
                            [&] { seen.push_back(std::this_thread::get_id() == mainThread ? "main" : "other"); },
                            "test job");
    engine->Step(0.02);
    EXPECT_TRUE(seen.empty()); // the workers have not run
    workers->RunAll();
    EXPECT_EQ(seen, (std::vector<std::string>{"work"}));
    engine->Step(0.02);
    EXPECT_EQ(seen, (std::vector<std::string>{"work", "main"}));
}

TEST_F(EngineWorkers, WorkThatRaisesIsReportedUnderItsNameAndItsResultStillComes) {
    bool then = false;
    engine->RunInBackground([] { throw std::runtime_error("disk gone"); }, [&] { then = true; }, "bundle read");
    workers->RunAll();
    engine->Step(0.02);
    EXPECT_TRUE(then);
    ASSERT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_EQ(log->Entries()[0].text, "bundle read: disk gone");
}

TEST_F(EngineWorkers, WorkLeftWhenTheEngineEndsIsDroppedAndNoResultComes) {
    std::atomic<int> released{0};
    bool worked = false;
    bool then = false;
    engine->RunInBackground([&, token = std::make_shared<Released>(released)] { worked = true; },
                            [&, token = std::make_shared<Released>(released)] { then = true; }, "left");
    EndEngine();
    EXPECT_FALSE(worked);
    EXPECT_FALSE(then);
    EXPECT_EQ(released, 2);
}

// The app's case: a real pool with reads running and waiting when the engine goes. Nothing may run against
// the engine's queue once it is gone (the sanitizer build checks the memory).
TEST(EngineWithAThreadPool, EndingTheEngineWithWorkInFlightDeliversNothingAndLeavesNothingBehind) {
    std::atomic<int> released{0};
    std::atomic<int> delivered{0};
    constexpr int kJobs = 20;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    {
        Engine engine;
        engine.SetWorkers(std::make_unique<ThreadPoolWorkers>(2));
        engine.RunInBackground(
            [&, go] {
                started.set_value();
                go.wait();
            },
            [&, token = std::make_shared<Released>(released)] { ++delivered; }, "slow");
        for (int i = 1; i < kJobs; ++i)
            engine.RunInBackground([] {}, [&, token = std::make_shared<Released>(released)] { ++delivered; }, "quick");
        started.get_future().wait();
        release.set_value(); // the slow one ends about when the engine does: before, during or after its end
    }
    EXPECT_EQ(delivered, 0); // results of an engine that is gone never run
    EXPECT_EQ(released, kJobs);
}

} // namespace
