// Cost of the frame timer service: one per-frame pass over 2000 live timers, and adding timers, with the heap
// allocations each makes in steady state (expected: none for the shell's actions; one per add for a capture
// wider than std::function keeps inside itself).
#include "core/GameTimerTask.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>

namespace {

using lumbera::Engine;
using lumbera::GameTimerTask;

constexpr int kLiveTimers = 2000;

// The component a timer calls back, counting its calls.
class Hits : public lumbera::Component {
    LUMBERA_TYPE(Hits, Component)
public:
    explicit Hits(lumbera::SceneObject& owner) : Component(owner) {}
    int64_t count = 0;
};

// An engine with the timer component started and a 16 ms frame behind it.
struct Rig {
    Rig() {
        lumbera::SceneObject* root = engine.CreateObject("GameMgr");
        timers = root->AddComponent<GameTimerTask>();
        hits = root->AddComponent<Hits>();
        engine.Step(0.016);
    }
    Engine engine;
    GameTimerTask* timers = nullptr;
    Hits* hits = nullptr;
};

// What the shell's timers capture: a Ref to the component they call back (the hit flash's fade-back), which
// std::function keeps inside itself.
struct CallBack {
    lumbera::Ref<Hits> target;
    bool operator()() const {
        if (Hits* h = target.Get()) ++h->count;
        return true;
    }
};
static_assert(sizeof(CallBack) <= 16 && std::is_trivially_copyable_v<CallBack>);

// A wider capture than std::function keeps inside itself: a target, a counter and a few values.
struct WideEffect {
    int64_t* hits;
    float from, to;
    int64_t id;
    bool operator()() const {
        ++*hits;
        return true;
    }
};

// One pass over kLiveTimers timers; range(0) is their interval in ms (0: every timer calls every frame).
void BM_FramePass(benchmark::State& state) {
    Rig rig;
    for (int i = 0; i < kLiveTimers; ++i) rig.timers->AddIntsTimer(CallBack{rig.hits}, 0, state.range(0), 0);
    rig.timers->Update(); // settle
    size_t before = bench::g_allocations.load();
    for (auto _ : state) rig.timers->Update();
    bench::SetAllocationsPer(state, before);
    state.SetItemsProcessed(state.iterations() * kLiveTimers);
    benchmark::DoNotOptimize(rig.hits->count);
}
BENCHMARK(BM_FramePass)->Arg(0)->Arg(1000);

// Adds a timer that calls once inside the add and ends, next to kLiveTimers live ones: the pooled record is
// taken and returned every time.
void BM_AddOneShot(benchmark::State& state) {
    Rig rig;
    for (int i = 0; i < kLiveTimers; ++i) rig.timers->AddIntsTimer(CallBack{rig.hits}, 1000000, 0, 0);
    auto once = [&rig] {
        ++rig.hits->count;
        return false;
    };
    rig.timers->AddIntsTimer(once, 0, 0, 0); // makes the one pooled record
    size_t before = bench::g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(rig.timers->AddIntsTimer(once, 0, 0, 0));
    bench::SetAllocationsPer(state, before);
}
BENCHMARK(BM_AddOneShot);

// Adds a delayed timer and removes it again, next to kLiveTimers live ones; the action is made by make().
template <class Make> void AddAndRemove(benchmark::State& state, Make make) {
    Rig rig;
    for (int i = 0; i < kLiveTimers; ++i) rig.timers->AddIntsTimer(CallBack{rig.hits}, 1000000, 0, 0);
    // Settle: the first adds past the reserved room grow the table once.
    for (int i = 0; i < 16; ++i) rig.timers->RemoveTimer(rig.timers->AddIntsTimer(make(rig), 500, 0, 0));
    size_t before = bench::g_allocations.load();
    for (auto _ : state) rig.timers->RemoveTimer(rig.timers->AddIntsTimer(make(rig), 500, 0, 0));
    bench::SetAllocationsPer(state, before);
}

void BM_AddAndRemove(benchmark::State& state) {
    AddAndRemove(state, [](Rig& rig) { return CallBack{rig.hits}; });
}
BENCHMARK(BM_AddAndRemove);

// The price of a capture too wide for std::function's own room: one allocation per add.
void BM_AddAndRemoveWideCapture(benchmark::State& state) {
    AddAndRemove(state, [](Rig& rig) { return WideEffect{&rig.hits->count, 0, 1, 0}; });
}
BENCHMARK(BM_AddAndRemoveWideCapture);

} // namespace

BENCHMARK_MAIN();
