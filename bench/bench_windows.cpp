// Cost of windows: opening and closing a window with a script module (template load from the cache,
// instantiation, the module's table and moments, GUID, open and close notifications to the game table,
// destruction at the end of the frame) against a bare Instantiate + Destroy of the same template; and one
// headless frame with 100 open windows of 20 widgets each beside 2000 live timers.
#include "WindowsScene.h"
#include "content/ResourceMgr.h"
#include "core/GameTimerTask.h"
#include "engine/template/ObjectTemplate.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

using namespace lumbera;
using namespace lumbera::bench;

constexpr int kTimers = 2000;

// Opens the window, runs the frame its start falls in, closes it and runs the frame that destroys it.
void BM_WindowOpenClose(benchmark::State& state) {
    WindowsRig rig;
    for (auto _ : state) {
        UIMonoBehaviour* ui = rig.windows->CreateUIByName("BenchWin", false);
        rig.engine.Step(0.016);
        rig.windows->Close(ui->GUID);
        rig.engine.Step(0.016);
    }
}
BENCHMARK(BM_WindowOpenClose)->Unit(benchmark::kMicrosecond);

// The baseline: the same template instantiated and destroyed with the same two frames, without the manager
// and without a script (the copy's window component has its module name cleared in the template's copy).
void BM_BareTemplateInstantiateDestroy(benchmark::State& state) {
    WindowsRig rig;
    auto* tmpl = ResourceMgr::Instance(rig.engine).LoadAsset<ObjectTemplate>("UI/BenchWin", "BenchWin");
    std::string error;
    ObjectTemplate* bare = ObjectTemplate::Parse(
        rig.engine, "BenchWin", "bare",
        [&] {
            std::string json = WindowJson(kWidgetsPerWindow);
            json.replace(json.find(R"("LuaName": "BenchWin")"), 21, R"("LuaName": "")");
            return json;
        }(),
        error);
    if (!tmpl || !bare) throw std::runtime_error("bench template missing: " + error);
    for (auto _ : state) {
        SceneObject* copy = bare->Instantiate(nullptr);
        rig.engine.Step(0.016);
        rig.engine.Destroy(copy);
        rig.engine.Step(0.016);
    }
}
BENCHMARK(BM_BareTemplateInstantiateDestroy)->Unit(benchmark::kMicrosecond);

// One frame with kWindows open windows of kWidgetsPerWindow widgets and kTimers timers firing every frame.
void BM_FrameWithOpenWindowsAndTimers(benchmark::State& state) {
    WindowsRig rig;
    for (int i = 0; i < kWindows; ++i) rig.windows->CreateUIByName("BenchWin", false);
    GameTimerTask* timers = GameTimerTask::TimerTask(rig.engine);
    int64_t fired = 0;
    for (int i = 0; i < kTimers; ++i)
        timers->AddIntsTimer(
            [&fired] {
                ++fired;
                return true;
            },
            0, 0, 0);
    rig.engine.Step(0.016);
    for (auto _ : state) rig.engine.Step(0.016);
    state.counters["windows"] = double(rig.windows->m_UIOpening.size());
    state.counters["timers"] = double(timers->TimerCount());
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_FrameWithOpenWindowsAndTimers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
