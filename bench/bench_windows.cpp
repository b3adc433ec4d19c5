// Cost of windows: opening and closing a window with a script module (template load from the cache,
// instantiation, the module's table and moments, GUID, open and close notifications to the game table,
// destruction at the end of the frame) against a bare Instantiate + Destroy of the same template; and one
// headless frame with 100 open windows of 20 widgets each beside 2000 live timers.
#include "app/ScriptApis.h"
#include "app/ShellComponents.h"
#include "backends/DesktopCrashReporter.h"
#include "backends/DesktopHttpClient.h"
#include "backends/PngJpegImageCodec.h"
#include "base/CaseFold.h"
#include "content/ContentSetup.h"
#include "content/ResourceMgr.h"
#include "core/AppConfig.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "core/GameTimerTask.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/ManualWorkers.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"
#include "tools/BundleWriter.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/UiRoot.h"
#include "ui/WindowMgr.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace lumbera;

constexpr int kWindows = 100;
constexpr int kWidgetsPerWindow = 20;
constexpr int kTimers = 2000;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A window of `widgets` children, each a UI rectangle with an image, a text or a button in turn.
std::string WindowJson(int widgets) {
    std::string children;
    const char* kinds[] = {R"({ "type": "Image" })", R"({ "type": "Text", "fields": { "text": "label" } })",
                           R"({ "type": "Image" }, { "type": "Button" })"};
    for (int i = 0; i < widgets; ++i) {
        if (i) children += ",";
        children += R"({ "name": "W)" + std::to_string(i) + R"(", "components": [ { "type": "RectTransform" }, )" +
                    kinds[i % 3] + " ] }";
    }
    return R"({ "name": "BenchWin", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "LuaName": "BenchWin" } } ], "children": [ )" +
           children + " ] }";
}

// A client with a package on disk: the bench window's template in a real bundle, its script module and a
// game table that takes the open and close notifications.
struct Rig {
    Rig() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("lumbera-bench-windows-" + std::to_string(rd()));
        const fs::path package = root / "package";
        Services& services = engine.GetServices();
        AppPaths& paths = services.Set(AppPaths{});
        paths.packageDir = package.string();
        paths.applicationDataPath = paths.packageDir;
        paths.writableDataDir = (root / "data").string();
        AppConfig& config = services.Set(AppConfig{});
        config.crashReportAppId = "a1b2c3d4e5";
        config.crashReportAppKey = "00000000-0000-4000-8000-000000000000";
        crash = std::make_unique<DesktopCrashReporter>(root / "crash");
        services.crashReporter.Wire(*crash);
        services.http.Wire(http);
        services.imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
        engine.SetWorkers(std::make_unique<ManualWorkers>());
        SetUpContent(engine);
        RegisterShellComponents(engine.ComponentTypes());
        RegisterScriptApis(engine);
        EnsureUiRoot(engine);

        const fs::path lua = package / "Resources/Lua";
        WriteFile(lua / "Main.lua", "function Main() end");
        WriteFile(lua / "Global/LGameMgr.lua",
                  "local t = { opened = 0 }\nfunction t.Start() end\n"
                  "function t.OnUIOpen(ui) t.opened = t.opened + 1 end\nfunction t.OnUIClose(ui) end\nreturn t\n");
        WriteFile(lua / "Utils/ViewUtils.lua", "return {}");
        WriteFile(lua / "UI/BenchWin.lua", R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self, ui, go) self.ui = ui end
function M.OnEnable(self) end
function M.Start(self) end
function M.OnDisable(self) end
function M.OnDestroy(self) self.ui = nil end
return M
)");
        BundleWriter window("ui/benchwin");
        window.AddFileAsset("BenchWin", AssetKind::Template, "BenchWin.template.json", WindowJson(kWidgetsPerWindow));
        BundleWriter manifest(std::string(BundleManifest::kBundleName));
        manifest.AddManifest(BundleManifestData{{{"ui/benchwin", {}}}, {}});
        std::string error;
        if (!window.Write(package / "StreamingAssets/ui/benchwin", error) ||
            !manifest.Write(package / "StreamingAssets" / BundleManifest::kBundleName, error))
            throw std::runtime_error(error);

        gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.016);
        gm->StartGame(false);
        windows = &WindowMgr::Instance(engine);
        // Warm the caches: bundle, template, module.
        windows->Close(windows->CreateUIByName("BenchWin", false)->GUID);
        engine.Step(0.016);
    }
    ~Rig() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::unique_ptr<DesktopCrashReporter> crash;
    DesktopHttpClient http;
    Engine engine;
    GameMgr* gm = nullptr;
    WindowMgr* windows = nullptr;
};

// Opens the window, runs the frame its start falls in, closes it and runs the frame that destroys it.
void BM_WindowOpenClose(benchmark::State& state) {
    Rig rig;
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
    Rig rig;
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
    Rig rig;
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
