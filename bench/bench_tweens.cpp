// Cost of the tween step: 1,000 running tweens stepped once, against the floor of a plain loop that calls
// tweeny's ease function (the default ease, OutQuad) 1,000 times and writes the values; with the heap
// allocations of each step (expected: none) and of making and ending one tween. A summary at the end prints
// the ratios against the plain loop.
#include "AllocationCount.h"
#include "BestTimeReporter.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"

#include <benchmark/benchmark.h>
#include <tweeny/easing.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace lumbera;

constexpr int kTweens = 1000;
constexpr double kForever = 1e9; // seconds: the benchmark never sees a tween end
constexpr double kFrame = 1.0 / 60;

// The floor: what a tween step at least does for each tween, an ease and a write.
void BM_PlainEaseLoop(benchmark::State& state) {
    std::vector<float> values(kTweens);
    int frame = 0;
    for (auto _ : state) {
        // Positions that change every frame, so nothing is folded away.
        const float phase = static_cast<float>(++frame % 997) / 997.0f;
        for (int i = 0; i < kTweens; ++i) {
            const float t = phase * (static_cast<float>(i) / kTweens);
            values[i] = 2.0f + 3.0f * tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEaseLoop);

// 1,000 number tweens, each writing its own value through a setter that captures one pointer.
void BM_StepFloatTweens(benchmark::State& state) {
    Engine engine;
    auto& tweens = engine.Singleton<TweenService>();
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        tweens.FromTo<float>(2, 5, kForever, [v](const float& x) { *v = x; });
    }
    tweens.Step(kFrame, kFrame); // the first step reads the start values
    const size_t before = bench::g_allocations.load();
    for (auto _ : state) tweens.Step(kFrame, kFrame);
    bench::SetAllocationsPer(state, before);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_StepFloatTweens);

// 1,000 local-position tweens of 1,000 scene objects: each step checks the target and writes the transform.
void BM_StepTransformTweens(benchmark::State& state) {
    Engine engine;
    auto& tweens = engine.Singleton<TweenService>();
    for (int i = 0; i < kTweens; ++i) {
        SceneObject* o = engine.CreateObject("Object" + std::to_string(i));
        tweens.LocalMove(o->GetTransform(), glm::vec3(100, 50, 0), kForever).SetEase(Ease::OutBack);
    }
    tweens.Step(kFrame, kFrame);
    const size_t before = bench::g_allocations.load();
    for (auto _ : state) tweens.Step(kFrame, kFrame);
    bench::SetAllocationsPer(state, before);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_StepTransformTweens);

// The same 1,000 number tweens in 250 sequences of 4 (the colour flash's shape, twice over).
void BM_StepSequencedTweens(benchmark::State& state) {
    Engine engine;
    auto& tweens = engine.Singleton<TweenService>();
    std::vector<float> values(kTweens);
    for (int s = 0; s < kTweens / 4; ++s) {
        TweenHandle seq = tweens.Sequence();
        for (int k = 0; k < 4; ++k) {
            float* v = &values[s * 4 + k];
            seq.Append(tweens.FromTo<float>(2, 5, kForever / 4, [v](const float& x) { *v = x; }));
        }
    }
    tweens.Step(kFrame, kFrame);
    const size_t before = bench::g_allocations.load();
    for (auto _ : state) tweens.Step(kFrame, kFrame);
    bench::SetAllocationsPer(state, before);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_StepSequencedTweens);

// Making a transform tween and ending it, beside 1,000 running ones: the slot is reused.
void BM_MakeAndKill(benchmark::State& state) {
    Engine engine;
    auto& tweens = engine.Singleton<TweenService>();
    Transform& t = engine.CreateObject("Panel")->GetTransform();
    for (int i = 0; i < kTweens; ++i) tweens.Scale(t, glm::vec3(2), kForever);
    for (int i = 0; i < 16; ++i) tweens.Kill(tweens.Scale(t, glm::vec3(1), 0.3)); // settle the lists' room
    const size_t before = bench::g_allocations.load();
    for (auto _ : state) tweens.Kill(tweens.Scale(t, glm::vec3(1), 0.3));
    bench::SetAllocationsPer(state, before);
}
BENCHMARK(BM_MakeAndKill);

// The summary of ratios printed after the runs.
class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        auto plain = best_.find("BM_PlainEaseLoop");
        if (plain == best_.end()) return;
        std::printf("\n%d eases in a plain loop: %.2f us (step ratios against it):\n", kTweens, plain->second / 1e3);
        for (const char* name : {"BM_StepFloatTweens", "BM_StepTransformTweens", "BM_StepSequencedTweens"})
            if (auto it = best_.find(name); it != best_.end())
                std::printf("  %-22s %8.2f us  ratio %.2f\n", name + 3, it->second / 1e3, it->second / plain->second);
    }
};

} // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
