#pragma once

#include "core/MonoSingletion.h"
#include "engine/tasks/FrameTask.h"
#include "script/state/ScriptRef.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace lumbera {

namespace script {
class ScriptHost;
}

// How the root preloads one queued (bundle name, asset name) pair: a task that loads the object into the
// content caches. The content layer wires it into the engine's services (the core does not know the resource
// manager); with none wired a queued pair is dropped in its turn with an error.
struct ObjectPreloader {
    static constexpr const char* kServiceName = "content loader";

    std::function<FrameTask(std::string bundleName, std::string assetName)> load;
};

// The application root: configures the process, starts the script host and the game scripts, and forwards
// window, native-message and focus events to the game table.
class GameMgr : public MonoSingletion<GameMgr> {
    LUMBERA_TYPE(GameMgr, Component)
public:
    explicit GameMgr(SceneObject& owner);

    std::optional<std::string> IntentParam; // from the host's intent; absent until one arrives
    script::ScriptTable m_GameLuaMgr;       // the game table of "Global/LGameMgr"
    std::string imei = "EEEEEEEEE";
    // Objects waiting to be preloaded, oldest first; StartGame and resets keep them.
    std::deque<std::pair<std::string, std::string>> _preLoadQueue;
    TaskHandle _preLoadTask; // the preload task of the last StartGame

    // Runs the game table (now, or after a script reset at the end of the frame) and restarts the preload task.
    void StartGame(bool resetLua);
    void PreloadUObjectEnqueue(const std::string& abname, const std::string& assetname);
    void OnUIOpen(Object* ui);
    void OnUIClose(Object* ui);
    void OnNativeMsgGet(const std::string& msgID, const std::string& msg);
    void GetAndroidOAID(const std::string& oaid) { imei = oaid; }
    void GetIMEI(const std::string& value) { imei = value; }
    const std::string& OnGetImei() const { return imei; }
    void setBuglyDefaultConfig(const std::string& deviceid, const std::string& channel, const std::string& version,
                               const std::string& buildnub, const std::string& user, const std::string& model);

    void Awake() override;
    // Steps the network (when one is wired).
    void Update() override;
    void Start() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    bool OnMessage(std::string_view method, const std::string& text) override;

    // The host component the scripts run in (found or made on first use).
    script::ScriptHost& Host();

private:
    FrameTask ResetLuaAndStart();
    // Never ends by itself: one queued pair per frame at most; a load that takes frames holds back the rest.
    FrameTask PreLoadTask();
    void RestartPreloadTask();
    void LuaStart();
    void StartScriptState();
    void EnableCrashReports();
};

} // namespace lumbera
