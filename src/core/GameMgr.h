#pragma once

#include "core/MonoSingletion.h"
#include "engine/FrameTask.h"
#include "script/ScriptRef.h"

#include <optional>
#include <string>

namespace lumbera {

namespace script {
class ScriptHost;
}

// The application root: configures the process, starts the script host and the game scripts, and forwards
// window, native-message and focus events to the game table.
class GameMgr : public MonoSingletion<GameMgr> {
    LUMBERA_TYPE(GameMgr, Component)
public:
    explicit GameMgr(SceneObject& owner);

    std::optional<std::string> IntentParam; // from the host's intent; absent until one arrives
    script::ScriptTable m_GameLuaMgr;       // the game table of "Global/LGameMgr"
    std::string imei = "EEEEEEEEE";

    void StartGame(bool resetLua);
    void OnUIOpen(Object* ui);
    void OnUIClose(Object* ui);
    void OnNativeMsgGet(const std::string& msgID, const std::string& msg);
    void GetAndroidOAID(const std::string& oaid) { imei = oaid; }
    void GetIMEI(const std::string& value) { imei = value; }
    const std::string& OnGetImei() const { return imei; }
    void setBuglyDefaultConfig(const std::string& deviceid, const std::string& channel, const std::string& version,
                               const std::string& buildnub, const std::string& user, const std::string& model);

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    bool OnMessage(std::string_view method, const std::string& text) override;

    // The host component the scripts run in (found or made on first use).
    script::ScriptHost& Host();

private:
    FrameTask ResetLuaAndStart();
    void LuaStart();
    void StartScriptState();
    void EnableCrashReports();
};

} // namespace lumbera
