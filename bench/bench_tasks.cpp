// Cost of frame tasks: starting one, stepping many waiting tasks per frame, and delayed calls.
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/tasks/TaskScheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace lumbera {
namespace {

FrameTask Instant() { co_return; }

FrameTask EveryFrame(int* resumes) {
    for (;;) {
        co_await NextFrame{};
        ++*resumes;
    }
}

FrameTask LongWait() { co_await Seconds{1e9}; }

FrameTask OnFlag(const bool* flag) {
    for (;;) co_await WaitUntil{[flag] { return *flag; }};
}

struct Clock {
    Time time;
    void Advance() {
        ++time.frameCount;
        time.time += 1.0 / 30;
        time.realtimeSinceStartup += 1.0 / 30;
    }
};

// Frame allocation, slot, synchronous run to the end, release.
void BM_StartFinishedTask(benchmark::State& state) {
    Clock clock;
    ObjectRegistry registry;
    TaskScheduler tasks(clock.time, registry);
    for (auto _ : state) benchmark::DoNotOptimize(tasks.Start(Instant(), {}));
}
BENCHMARK(BM_StartFinishedTask);

void BM_StartAndStopParkedTask(benchmark::State& state) {
    Clock clock;
    ObjectRegistry registry;
    TaskScheduler tasks(clock.time, registry);
    for (auto _ : state) tasks.Stop(tasks.Start(LongWait(), {}));
}
BENCHMARK(BM_StartAndStopParkedTask);

// One frame phase over N tasks that each resume every frame.
void BM_FramePhaseResumingAll(benchmark::State& state) {
    Clock clock;
    ObjectRegistry registry;
    TaskScheduler tasks(clock.time, registry);
    int resumes = 0;
    for (int64_t i = 0; i < state.range(0); ++i) tasks.Start(EveryFrame(&resumes), {});
    for (auto _ : state) {
        clock.Advance();
        tasks.RunFramePhase();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FramePhaseResumingAll)->Arg(100)->Arg(10000);

// One frame phase over N tasks whose waits are not over: the price of checking.
void BM_FramePhaseNothingDue(benchmark::State& state) {
    Clock clock;
    ObjectRegistry registry;
    TaskScheduler tasks(clock.time, registry);
    bool flag = false;
    for (int64_t i = 0; i < state.range(0); ++i) {
        if (i % 2)
            tasks.Start(LongWait(), {});
        else
            tasks.Start(OnFlag(&flag), {});
    }
    for (auto _ : state) {
        clock.Advance();
        tasks.RunFramePhase();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FramePhaseNothingDue)->Arg(100)->Arg(10000);

// Stopping the tasks of one owner among many owners, as deactivating a component does.
void BM_StopOwnedBy(benchmark::State& state) {
    Engine engine;
    Clock clock;
    TaskScheduler tasks(clock.time, engine.Registry());
    std::vector<ObjectId> owners;
    for (int i = 0; i < 1000; ++i) owners.push_back(engine.CreateObject("o")->Id());
    for (ObjectId o : owners) tasks.Start(LongWait(), o);
    size_t next = 0;
    for (auto _ : state) {
        ObjectId o = owners[next++ % owners.size()];
        tasks.StopOwnedBy(o);
        tasks.Start(LongWait(), o);
    }
}
BENCHMARK(BM_StopOwnedBy);

void BM_InvokeDueNextFrame(benchmark::State& state) {
    Clock clock;
    ObjectRegistry registry;
    TaskScheduler tasks(clock.time, registry);
    int calls = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i)
            tasks.Invoke(
                {}, [&calls] { ++calls; }, 0.01);
        clock.Advance();
        tasks.RunFramePhase();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InvokeDueNextFrame)->Arg(100);

} // namespace
} // namespace lumbera

BENCHMARK_MAIN();
