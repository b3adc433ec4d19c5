#include "app/Application.h"

#include "app/DesktopHostLink.h"
#include "app/DesktopWindow.h"
#include "app/MainLoop.h"
#include "app/QuestionAnswerer.h"
#include "app/Screenshots.h"
#include "app/ScriptApis.h"
#include "app/ShellComponents.h"
#include "backends/BeastWebSockets.h"
#include "backends/CurlHttpClient.h"
#include "backends/DesktopCrashReporter.h"
#include "backends/DesktopDeviceInfo.h"
#include "backends/DesktopHostActivity.h"
#include "backends/DesktopScreenKeyboard.h"
#include "backends/LazyAudioOutput.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/QrencodeEncoder.h"
#include "backends/SdlTtfFontEngine.h"
#include "content/ContentSetup.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "engine/assets/Font.h"
#include "engine/core/ThreadPoolWorkers.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "net/NetSetup.h"
#include "platform/NativeMsgListener.h"
#include "script/state/ScriptApiRegistry.h"
#include "ui/NetLoadingSetup.h"
#include "ui/UiRoot.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace lumbera {

Application::Application(RunOptions options, AppConfig config)
    : options_(std::move(options)), config_(std::move(config)) {}

Application::~Application() {
    // The engine (and every script holding host or crash services) goes before the backends, and the host
    // sends nothing into its queue after.
    hostLink_.reset();
    // The connections' I/O thread and the HTTP worker post into the engine's queue: they stop first. Clients
    // still held by the engine outlive it safely; the engine only lends the HTTP client, and drops it with itself.
    webSockets_.reset();
    if (engine_) engine_->GetServices().http.Unwire();
    http_.reset();
    // A frame system of the engine: it goes first.
    answerer_.reset();
    engine_.reset();
}

std::string Application::DefaultDataDir(const std::string& packageDir) {
    std::string name = std::filesystem::path(packageDir).lexically_normal().filename().string();
    if (name.empty() || name == "." || name == "..")
        name = std::filesystem::weakly_canonical(packageDir).filename().string();
    if (name.empty()) name = "default";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = xdg && *xdg     ? std::filesystem::path(xdg)
                                 : home && *home ? std::filesystem::path(home) / ".local/share"
                                                 : std::filesystem::temp_directory_path();
    return (base / "lumbera" / name).string();
}

namespace {

// A file a config setting names: relative to the package unless absolute.
std::string PackagePath(const AppPaths& paths, const std::string& file) {
    return (std::filesystem::path(paths.packageDir) / file).lexically_normal().string();
}

} // namespace

bool Application::Init(std::string& error) {
    engine_ = std::make_unique<Engine>();
    Engine& engine = *engine_;
    engine.GetLog().AddStderrSink();
    if (!options_.logFile.empty() && !engine.GetLog().AddFileSink(options_.logFile)) {
        error = "cannot open log file '" + options_.logFile + "'";
        return false;
    }
    if (options_.seed) engine.GetRandom().Seed(*options_.seed);
    engine.Singleton<Screen>().SetSize(options_.screen.width, options_.screen.height);

    Services& services = engine.GetServices();
    AppPaths& paths = services.Set(AppPaths{});
    paths.packageDir = std::filesystem::absolute(options_.packageDir).lexically_normal().string();
    while (paths.packageDir.size() > 1 && paths.packageDir.back() == '/') paths.packageDir.pop_back();
    paths.applicationDataPath = paths.packageDir;
    paths.writableDataDir = options_.dataDir.empty() ? DefaultDataDir(paths.packageDir) : options_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(paths.DownloadDir(), ec);
    if (ec) {
        error = "cannot create data directory '" + paths.writableDataDir + "': " + ec.message();
        return false;
    }
    services.Set(config_);
    engine.Singleton<Screen>().SetSafeArea(options_.safeArea ? options_.safeArea : config_.safeArea);

    host_ = std::make_unique<DesktopHostActivity>();
    std::string rules = options_.hostRules;
    if (rules.empty() && !config_.hostRulesFile.empty()) rules = PackagePath(paths, config_.hostRulesFile);
    if (!rules.empty()) {
        std::string rulesError = host_->LoadRulesFile(rules);
        if (!rulesError.empty()) engine.GetLog().Error(rulesError);
    }
    hostLink_ = std::make_unique<DesktopHostLink>(engine, *host_);
    MainThreadQueue& queue = engine.Queue();
    crash_ = std::make_unique<DesktopCrashReporter>(std::filesystem::path(paths.writableDataDir) / "crash-reports");
    CurlHttpClientOptions httpOptions;
    if (!config_.tlsCaFile.empty()) httpOptions.caFile = PackagePath(paths, config_.tlsCaFile);
    if (config_.http.connectTimeoutSeconds)
        httpOptions.connectTimeout =
            std::chrono::milliseconds(static_cast<int64_t>(std::ceil(*config_.http.connectTimeoutSeconds * 1000)));
    if (config_.http.stallTimeoutSeconds)
        httpOptions.stallTimeout = std::chrono::seconds(*config_.http.stallTimeoutSeconds);
    // Transfer events come from the HTTP worker thread and are run between or inside frames.
    http_ = std::make_unique<CurlHttpClient>(
        [&queue](std::function<void()> event) { queue.Post(std::move(event), "HTTP event"); }, std::move(httpOptions));
    // The backends outlive the engine (see the destructor).
    services.host.Wire(*host_);
    services.crashReporter.Wire(*crash_);
    services.http.Wire(*http_);
    BeastWebSocketsOptions webSocketOptions;
    if (config_.webSocket.maxMessageBytes) webSocketOptions.maxMessageBytes = *config_.webSocket.maxMessageBytes;
    if (config_.webSocket.handshakeTimeoutSeconds)
        webSocketOptions.handshakeTimeout = std::chrono::milliseconds(
            static_cast<int64_t>(std::ceil(*config_.webSocket.handshakeTimeoutSeconds * 1000)));
    if (!config_.tlsCaFile.empty()) webSocketOptions.caFile = PackagePath(paths, config_.tlsCaFile);
    // Connection events come from the I/O thread and are run between or inside frames.
    webSockets_ = std::make_unique<BeastWebSockets>(
        [&queue](std::function<void()> event) { queue.Post(std::move(event), "WebSocket event"); },
        std::move(webSocketOptions));
    // Told once here; every wss:// connection then fails to verify and says so itself.
    if (!webSockets_->SetupError().empty()) engine.GetLog().Error(webSockets_->SetupError());
    services.webSockets.Wire(*webSockets_);
    services.device.Wire(std::make_shared<DesktopDeviceInfo>());
    services.imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
    services.qrEncoder.Wire(std::make_shared<QrencodeEncoder>());
    services.fonts.Wire(std::make_shared<SdlTtfFontEngine>(
        options_.defaultFonts.empty() ? SdlTtfFontEngine::KnownDefaultFonts()
                                      : SdlTtfFontEngine::NamedDefaultFonts(options_.defaultFonts)));
    // Shared with the engine: the sources' voices close while the scene goes, before the output. The device
    // opens when the first sound plays.
    services.audio.Wire(std::make_shared<LazyAudioOutput>(
        [&engine](const std::string& note) { engine.GetLog().Info("Audio: " + note); }));
    // Bundle reads and the like; two threads keep one slow file from holding up the next.
    engine.SetWorkers(std::make_unique<ThreadPoolWorkers>(2));
    keyboard_ = std::make_unique<DesktopScreenKeyboard>();
    services.screenKeyboard.Wire(*keyboard_);
    if (options_.window) {
        std::string why;
        window_ = DesktopWindow::Open(engine, options_, keyboard_.get(), why);
        if (!window_) std::fprintf(stderr, "lumbera: no display for a window: %s; running headless\n", why.c_str());
    }
    screenshots_ = std::make_unique<Screenshots>(engine, options_, window_.get());
    SetUpContent(engine);
    SetUpNetwork(engine);
    SetUpNetLoading(engine);

    RegisterShellComponents(engine.ComponentTypes());
    RegisterScriptApis(engine);
    if (options_.seed) {
        // The scripts' own random numbers follow the seed too, in every state the host makes.
        engine.Singleton<script::ScriptApiRegistry>().Add("seed", [seed = *options_.seed](lua_State* L) {
            lua_getglobal(L, "math");
            lua_getfield(L, -1, "randomseed");
            lua_pushnumber(L, double(seed % (uint64_t(1) << 53)));
            lua_call(L, 1, 0);
            lua_pop(L, 1);
        });
    }

    // Looked for now, so a missing default font is told at start (once) rather than at the first text.
    Font::Default(engine);

    // The first scene: the UI root (canvas, window layers, event system) and the application root.
    EnsureUiRoot(engine);
    if (options_.confirmQuestions) answerer_ = std::make_unique<QuestionAnswerer>(engine);
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    // The host addresses its answers to this object by name.
    engine.CreateObject(NativeMsgListener::kObjectName)->AddComponent<NativeMsgListener>();
    return true;
}

int Application::Run() {
    MainLoop::Hooks hooks;
    Screenshots* shots = screenshots_.get();
    hooks.afterFrame = [shots](int64_t frame) { shots->AfterFrame(frame); };
    hooks.beforeQuit = [shots] { shots->AtQuit(); };
    MainLoop::Run(*engine_, {options_.fixedDt, options_.paced}, options_.frames, hooks);
    return engine_->QuitRequested() ? engine_->ExitCode() : 0;
}

} // namespace lumbera
