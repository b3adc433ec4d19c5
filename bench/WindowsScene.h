#pragma once

// The scene of the window benchmarks: a client with a package on disk whose window template has a grid of
// images, texts and buttons, opened through the window manager.
#include "app/ScriptApis.h"
#include "app/ShellComponents.h"
#include "backends/CurlHttpClient.h"
#include "backends/DesktopCrashReporter.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "content/ContentSetup.h"
#include "core/AppConfig.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/ManualWorkers.h"
#include "engine/scene/Engine.h"
#include "tools/BundleWriter.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/UiRoot.h"
#include "ui/WindowMgr.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace lumbera::bench {

namespace fs = std::filesystem;

constexpr int kWindows = 100;
constexpr int kWidgetsPerWindow = 20;

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A window of `widgets` children, each a UI rectangle of 160 x 100 on a grid of four columns over the
// window, with an image, a text or a button in turn.
inline std::string WindowJson(int widgets) {
    std::string children;
    const char* kinds[] = {R"({ "type": "Image" })", R"({ "type": "Text", "fields": { "text": "label" } })",
                           R"({ "type": "Image" }, { "type": "Button" })"};
    for (int i = 0; i < widgets; ++i) {
        if (i) children += ",";
        children +=
            R"({ "name": "W)" + std::to_string(i) +
            R"(", "components": [ { "type": "RectTransform", "fields": { "sizeDelta": [160, 100], "anchoredPosition3D": [)" +
            std::to_string(-270 + 180 * (i % 4)) + ", " + std::to_string(500 - 220 * (i / 4)) + R"(, 0] } }, )" +
            kinds[i % 3] + " ] }";
    }
    return R"({ "name": "BenchWin", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "LuaName": "BenchWin" } } ], "children": [ )" +
           children + " ] }";
}

// A client with a package on disk: the bench window's template in a real bundle, its script module and a
// game table that takes the open and close notifications.
struct WindowsRig {
    // With fonts, texts measure and draw with the client's default fonts.
    explicit WindowsRig(bool fonts = false) {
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
        if (fonts) services.fonts.Wire(std::make_shared<SdlTtfFontEngine>());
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
    ~WindowsRig() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::unique_ptr<DesktopCrashReporter> crash;
    // The rig starts no transfer, so nothing is posted into the engine after it goes.
    CurlHttpClient http{[this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); }};
    Engine engine;
    GameMgr* gm = nullptr;
    WindowMgr* windows = nullptr;
};

} // namespace lumbera::bench
