/*
 * Brings the application up, loads the game scripts and passes engine events on to them. Awake
 * sets engine-wide options and adds the timer component; Start then runs Main.lua and its Main
 * function. StartGame loads the table that the UI, native-message and focus handlers call into,
 * and restarts the task that drains the preload queue. A reset replaces the script state at the
 * end of a frame before that table is loaded again. Update steps the network, and quitting closes
 * the scripts before the connections.
 */
#include "core/GameMgr.h"

#include "core/AppConfig.h"
#include "core/AppConst.h"
#include "core/AppPaths.h"
#include "core/GameTimerTask.h"
#include "core/LuaConst.h"
#include "core/LuaUtil.h"
#include "core/NetworkPump.h"
#include "engine/tasks/TaskScheduler.h"
#include "platform_if/CrashReporter.h"
#include "platform_if/HttpClient.h"
#include "script/state/ScriptHost.h"
#include "script/state/ScriptState.h"

namespace lumbera {

GameMgr::GameMgr(SceneObject& owner) : MonoSingletion<GameMgr>(owner) {}

script::ScriptHost& GameMgr::Host() { return *FindOrCreateComponent<script::ScriptHost>(GetEngine()); }

void GameMgr::Awake() {
    Engine& engine = GetEngine();
    engine.Settings().sleepTimeout = -1; // never sleep
    engine.Settings().targetFrameRate = AppConst::GameFrameRate;
    // No other GameTimerTask may be live by now: the Awake of a second instance destroys its whole
    // object, which here would be the root's own.
    GetSceneObject().AddComponent<GameTimerTask>();
    engine.GetServices().http.Get().SetResponseCacheEnabled(false);
}

void GameMgr::StartScriptState() { Host().StartState(LuaConst::SearchDir(GetEngine().GetServices().Get<AppPaths>())); }

void GameMgr::Start() {
    StartScriptState();
    script::ScriptState* state = Host().State();
    // Unless Main.lua runs and defines a Main function, startup ends here and crash reports stay
    // off, because EnableCrashReports comes last.
    if (!state || !state->RunFile("Main.lua")) return;
    script::ScriptFunction main = state->GetGlobalFunction("Main");
    if (main.Absent()) return;
    main.Call();
    main.Reset();
    EnableCrashReports();
}

void GameMgr::EnableCrashReports() {
    Engine& engine = GetEngine();
    ICrashReporter* crash = &engine.GetServices().crashReporter.Get();
    const AppConfig& config = engine.GetServices().Get<AppConfig>();
    if (!crash->Init(config.crashReportAppId, config.crashReportAppKey)) {
        // With only one of the two values set this is false, so the warning says not valid instead
        // of missing.
        bool unset = config.crashReportAppId.empty() && config.crashReportAppKey.empty();
        engine.GetLog().Warning(unset ? "Crash reports are off: config.json sets no crash-report app id and key"
                                      : "Crash reports are off: the crash-report app id or key in config.json is not "
                                        "valid (an id of 10 lower-case hexadecimal characters and a UUID key)");
        return;
    }
    if (!crash->EnableUncaughtErrorHandler()) return;
    // The handler keeps a plain pointer, so the reporter has to outlive it.
    engine.SetUncaughtErrorHandler([crash](const std::string& text) { crash->ReportUncaught(text); });
}

void GameMgr::StartGame(bool resetLua) {
    // The preload queue does not depend on the game table: its task restarts even when the game module
    // fails to load, and the script error then goes on to the caller.
    try {
        // With a reset, LuaStart runs later inside the task, so its script errors do not reach the
        // catch below.
        if (resetLua)
            StartTask(ResetLuaAndStart());
        else
            LuaStart();
    } catch (...) {
        RestartPreloadTask();
        throw;
    }
    RestartPreloadTask();
}

void GameMgr::RestartPreloadTask() {
    // Two running loops would drain the same queue, so the old one is stopped first. A pair it had
    // already taken off the queue is not put back.
    if (_preLoadTask.Running()) StopTask(_preLoadTask);
    _preLoadTask = StartTask(PreLoadTask());
}

void GameMgr::PreloadUObjectEnqueue(const std::string& abname, const std::string& assetname) {
    _preLoadQueue.emplace_back(abname, assetname);
}

FrameTask GameMgr::PreLoadTask() {
    for (;;) {
        if (!_preLoadQueue.empty()) {
            // The pair is moved out and popped before the wait, because more pairs may be queued
            // while the load runs.
            std::pair<std::string, std::string> next = std::move(_preLoadQueue.front());
            _preLoadQueue.pop_front();
            const ObjectPreloader* preloader = GetEngine().GetServices().Find<ObjectPreloader>();
            if (preloader && preloader->load)
                co_await preloader->load(std::move(next.first), std::move(next.second));
            else
                GetEngine().GetLog().Error("Preload of '" + next.first + ":" + next.second +
                                           "' skipped: " + MissingServiceError(ObjectPreloader::kServiceName).what());
        }
        // Reached with an empty queue too, or the loop would spin without ever yielding. Three
        // queued pairs whose loads finish at once are spread over three frames.
        co_await EndOfFrame{};
    }
}

FrameTask GameMgr::ResetLuaAndStart() {
    // Waiting first lets a script that asked for the reset return before its state is closed.
    // Main.lua is not run again on this path.
    co_await EndOfFrame{};
    script::ScriptHost& host = Host();
    host.CloseState();
    host.CreateState();
    StartScriptState();
    LuaStart();
}

// A module that fails to load (missing, a script error, no table returned, an os.exit) leaves the table
// absent, never the one of the run before: that table's code may be half replaced by the failed run.
void GameMgr::LuaStart() {
    m_GameLuaMgr.Reset();
    if (script::ScriptState* state = Host().State())
        if (auto table = state->RunFileForTable("Global/LGameMgr")) m_GameLuaMgr = *table;
    LuaUtil::CallLuaFunction(m_GameLuaMgr, "Start");
}

void GameMgr::OnUIOpen(Object* ui) { LuaUtil::CallLuaFunction(m_GameLuaMgr, "OnUIOpen", {ui}); }

void GameMgr::OnUIClose(Object* ui) { LuaUtil::CallLuaFunction(m_GameLuaMgr, "OnUIClose", {ui}); }

void GameMgr::OnNativeMsgGet(const std::string& msgID, const std::string& msg) {
    LuaUtil::CallLuaFunction(m_GameLuaMgr, "OnNativeMsgGet", {msgID, msg});
}

void GameMgr::OnApplicationFocus(bool focus) { LuaUtil::CallLuaFunction(m_GameLuaMgr, "OnApplicationFocus", {focus}); }

void GameMgr::Update() {
    if (const NetworkPump* pump = GetEngine().GetServices().Find<NetworkPump>(); pump && pump->update) pump->update();
}

// The singleton slot is read directly because Host() would create a missing host just to close it.
void GameMgr::OnApplicationQuit() {
    // The scripts go first, so nothing they hold outlives the shell's services; then every connection closes.
    if (auto* host = GetEngine().ComponentSingletonSlot<script::ScriptHost>().Get()) host->CloseState();
    if (const NetworkPump* pump = GetEngine().GetServices().Find<NetworkPump>(); pump && pump->shutdown)
        pump->shutdown();
}

// Both known names write imei, so the later message wins; any other name returns false and changes
// nothing.
bool GameMgr::OnMessage(std::string_view method, const std::string& text) {
    if (method == "GetAndroidOAID") {
        GetAndroidOAID(text);
        return true;
    }
    if (method == "GetIMEI") {
        GetIMEI(text);
        return true;
    }
    return false;
}

void GameMgr::setBuglyDefaultConfig(const std::string& deviceid, const std::string& channel, const std::string& version,
                                    const std::string& buildnub, const std::string& user, const std::string& model) {
    Engine& engine = GetEngine();
    engine.GetLog().Info("bugly初始化:" + deviceid + "," + channel + "," + version + "," + buildnub + "," + user + "," +
                         model);
    ICrashReporter& crash = engine.GetServices().crashReporter.Get();
    crash.SetDeviceId(deviceid);
    crash.SetDefaultConfig(channel, version, buildnub, user, model);
}

} // namespace lumbera
