#pragma once

#include "app/ScriptApis.h"
#include "app/ShellComponents.h"
#include "backends/CurlHttpClient.h"
#include "backends/DesktopCrashReporter.h"
#include "content/ContentSetup.h"
#include "core/AppConfig.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "engine/core/ManualWorkers.h"
#include "engine/scene/Engine.h"
#include "ui/UiRoot.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace lumbera::bench {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The scripts a package needs to start and do nothing else: an empty Main, a game table with empty window
// calls, and the view utilities every window requires.
inline void WriteIdleGame(const fs::path& lua) {
    WriteFile(lua / "Main.lua", "function Main() end");
    WriteFile(lua / "Global/LGameMgr.lua", "local t = {}\nfunction t.Start() end\nfunction t.OnUIOpen(ui) end\n"
                                           "function t.OnUIClose(ui) end\nreturn t\n");
    WriteFile(lua / "Utils/ViewUtils.lua", "return {}");
}

// A client on a package in a fresh temporary folder (removed at the end): the shell's services, content,
// components and script API wired as the app wires them, and the root component started.
struct BenchClient {
    // `name` names the temporary folder; `setUp` fills in the configuration and further services and writes
    // the package's files (below `package`) before the content and the root component start.
    BenchClient(const std::string& name, const std::function<void(BenchClient&)>& setUp) {
        std::random_device rd;
        root = fs::temp_directory_path() / ("lumbera-bench-" + name + "-" + std::to_string(rd()));
        package = root / "package";
        fs::create_directories(root);
        Services& services = engine.GetServices();
        AppPaths& paths = services.Set(AppPaths{});
        paths.packageDir = package.string();
        paths.applicationDataPath = paths.packageDir;
        paths.writableDataDir = (root / "data").string();
        services.Set(AppConfig{});
        crash = std::make_unique<DesktopCrashReporter>(root / "crash");
        services.crashReporter.Wire(*crash);
        services.http.Wire(http);
        setUp(*this);
        engine.SetWorkers(std::make_unique<ManualWorkers>());
        SetUpContent(engine);
        RegisterShellComponents(engine.ComponentTypes());
        RegisterScriptApis(engine);
        EnsureUiRoot(engine);
        gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.016);
        gm->StartGame(false);
        engine.Step(0.016);
    }
    ~BenchClient() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    BenchClient(const BenchClient&) = delete;
    BenchClient& operator=(const BenchClient&) = delete;

    AppConfig& Config() { return engine.GetServices().Get<AppConfig>(); }
    fs::path Lua() const { return package / "Resources/Lua"; }

    fs::path root;
    fs::path package;
    std::unique_ptr<DesktopCrashReporter> crash;
    CurlHttpClient http{[this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); }};
    Engine engine;
    GameMgr* gm = nullptr;
};

} // namespace lumbera::bench
