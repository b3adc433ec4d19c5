#include "core/GameMgr.h"
#include "core/GameTimerTask.h"
#include "core/LuaUtil.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptState.h"
#include "support/CoreFixture.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace lumbera;
using lumbera::test::CoreFixture;

namespace {

const char* kMain = R"(
mainRuns = (mainRuns or 0) + 1
function Main() mainCalls = (mainCalls or 0) + 1 end
)";

// Every field records how it was called, so the plain-function convention shows.
const char* kGame = R"(
local t = {}
function t.Start(...) startArgs = select('#', ...); starts = (starts or 0) + 1 end
function t.OnNativeMsgGet(id, text) native = id .. "|" .. text end
function t.OnApplicationFocus(f) focus = f end
function t.OnUIOpen(ui) opened = (opened or 0) + 1 end
function t.OnUIClose(ui) closed = (closed or 0) + 1 end
t.OnUIClose = 42 -- not a function: skipped
return t
)";

class GameMgrTest : public CoreFixture {
protected:
    GameMgr* Boot() {
        auto* gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
        return gm;
    }
    uint64_t Generation() { return State() ? State()->Generation() : 0; }
};

TEST_F(GameMgrTest, CreationConfiguresProcessAndAttachesTimers) {
    auto* gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    EXPECT_EQ(engine.Settings().sleepTimeout, -1);
    EXPECT_EQ(engine.Settings().targetFrameRate, 30);
    EXPECT_FALSE(http.ResponseCacheEnabled());
    EXPECT_NE(gm->GetSceneObject().GetComponent<GameTimerTask>(), nullptr);
    EXPECT_EQ(GameTimerTask::TimerTask(engine), gm->GetSceneObject().GetComponent<GameTimerTask>());
}

TEST_F(GameMgrTest, StartRunsMainOnceThenEnablesCrashReports) {
    Script("Main.lua", kMain);
    Boot();
    engine.Step(0.02);
    EXPECT_EQ(Global("mainRuns"), "1");
    EXPECT_EQ(Global("mainCalls"), "1");
    EXPECT_TRUE(crash.initialised);
    EXPECT_TRUE(crash.enabled);
}

TEST_F(GameMgrTest, MissingMainFileStopsStartButFramesGoOn) {
    Boot();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Main.lua"));
    EXPECT_FALSE(crash.enabled);
    engine.Step(0.02);
    EXPECT_EQ(engine.GetTime().frameCount, 2);
}

TEST_F(GameMgrTest, MissingMainFunctionIsLoggedAndCrashReportsStayOff) {
    Script("Main.lua", "x = 1");
    Boot();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Main"));
    EXPECT_FALSE(crash.enabled);
}

TEST_F(GameMgrTest, ScriptErrorInMainEndsStartWithFileAndLine) {
    Script("Main.lua", "function Main()\n  error('bad start')\nend\n");
    Boot();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Main.lua:2: bad start"));
    EXPECT_FALSE(crash.enabled);
}

TEST_F(GameMgrTest, EventsBeforeStartGameReachNoScript) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    auto* gm = Boot();
    gm->OnNativeMsgGet("id", "text");
    gm->OnUIOpen(gm);
    engine.SetFocus(false);
    EXPECT_EQ(Global("native"), std::nullopt);
    EXPECT_EQ(Global("opened"), std::nullopt);
    EXPECT_EQ(Global("focus"), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(GameMgrTest, StartGameLoadsTableAndForwardsAsPlainFunctions) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    auto* gm = Boot();
    gm->StartGame(false);
    EXPECT_EQ(Global("starts"), "1");
    EXPECT_EQ(Global("startArgs"), "0"); // the table is not passed
    gm->OnNativeMsgGet("WXLoginSucc", "code");
    EXPECT_EQ(Global("native"), "WXLoginSucc|code");
    engine.SetFocus(true);
    EXPECT_EQ(Global("focus"), "true");
    gm->OnUIOpen(gm);
    gm->OnUIClose(gm); // field is a number: skipped silently
    EXPECT_EQ(Global("opened"), "1");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // StartGame(false) runs the module again in the same state and replaces the table.
    gm->StartGame(false);
    EXPECT_EQ(Global("starts"), "2");
    EXPECT_EQ(Global("mainRuns"), "1");
}

TEST_F(GameMgrTest, ModuleReturningNoTableLeavesEventsDropped) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", "return 5");
    auto* gm = Boot();
    gm->StartGame(false);
    EXPECT_TRUE(gm->m_GameLuaMgr.Absent());
    gm->OnNativeMsgGet("a", "b");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// A game module that fails to load leaves no game table, not the one of the run before: events are dropped
// silently until a later StartGame loads one, and the script error (if any) reaches the caller.
TEST_F(GameMgrTest, ModuleThatFailsToLoadLeavesNoTable) {
    struct Case {
        const char* name;
        const char* module; // null: the file is missing
        const char* error;  // the script error StartGame raises, or null
    };
    const Case cases[] = {
        {"missing", nullptr, nullptr},
        {"syntax error", "local t = {\nreturn t", "LGameMgr.lua:2:"},
        {"runtime error", "local t = {}\nerror('broken module')\nreturn t", "LGameMgr.lua:2: broken module"},
        {"not a table", "return 'game'", nullptr},
        {"exit", "local t = {}\npcall(os.exit, 4)\nreturn t", nullptr},
    };
    Script("Main.lua", kMain);
    auto* gm = Boot();
    for (const Case& c : cases) { // the exit last: it ends the state's scripts
        SCOPED_TRACE(c.name);
        Script("Global/LGameMgr.lua", kGame);
        gm->StartGame(false);
        ASSERT_FALSE(gm->m_GameLuaMgr.Absent());

        std::filesystem::remove(package.Path() / "Resources/Lua/Global/LGameMgr.lua");
        if (c.module) Script("Global/LGameMgr.lua", c.module);
        std::string error;
        try {
            gm->StartGame(false);
        } catch (const script::ScriptError& e) {
            error = e.Message();
        }
        if (c.error)
            EXPECT_THAT(error, testing::HasSubstr(c.error));
        else
            EXPECT_EQ(error, "");
        EXPECT_TRUE(gm->m_GameLuaMgr.Absent());
        EXPECT_NO_THROW({
            gm->OnNativeMsgGet("id", "text");
            gm->OnUIOpen(gm);
            engine.SetFocus(false);
            engine.Step(0.02);
        });
        EXPECT_EQ(Global("native"), std::nullopt) << "the table of the run before still gets events";
    }
}

// Through a reset the error ends the reset routine: it is logged with its file and line, and the new state
// has no table either.
TEST_F(GameMgrTest, ResetWhoseModuleFailsLogsTheErrorAndLeavesNoTable) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    auto* gm = Boot();
    gm->StartGame(false);
    Script("Global/LGameMgr.lua", "local t = {}\nerror('broken module')\nreturn t");
    gm->StartGame(true);
    engine.Step(0.02);
    EXPECT_TRUE(gm->m_GameLuaMgr.Absent());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("LGameMgr.lua:2: broken module"));
    EXPECT_NO_THROW(gm->OnNativeMsgGet("id", "text"));
    EXPECT_EQ(Global("native"), std::nullopt);
}

// A reset asked for before an os.exit in the same frame makes a new state, but runs no game module in it.
TEST_F(GameMgrTest, ExitAfterAskingForAResetRunsNoMoreScripts) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", "GameMgr.Instance:GetIMEI('module ran')\nreturn {}");
    auto* gm = Boot();
    EXPECT_FALSE(State()->RunString("GameMgr.Instance:StartGame(true)\nos.exit(6)", "=test"));
    engine.Step(0.02);
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(engine.ExitCode(), 6);
    EXPECT_EQ(gm->OnGetImei(), "EEEEEEEEE");
    EXPECT_TRUE(gm->m_GameLuaMgr.Absent());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// The preload queue does not wait for a game module that loads: a first StartGame that fails still starts
// the preload task.
TEST_F(GameMgrTest, FailedStartGameStillRestartsThePreloadTask) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", "error('broken module')");
    auto* gm = Boot();
    gm->PreloadUObjectEnqueue("bundle", "asset");
    EXPECT_THROW(gm->StartGame(false), script::ScriptError);
    EXPECT_TRUE(gm->_preLoadTask.Running());
    engine.Step(0.02);
    EXPECT_TRUE(gm->_preLoadQueue.empty()); // its turn came (no loader is installed here)
}

// Records the script state's generation late in the frame.
class GenerationProbe : public Component {
    LUMBERA_TYPE(GenerationProbe, Component)
public:
    explicit GenerationProbe(SceneObject& o) : Component(o) {}
    void LateUpdate() override {
        auto* host = GetEngine().ComponentSingletonSlot<script::ScriptHost>().Get();
        seen = host && host->State() ? host->State()->Generation() : 0;
    }
    uint64_t seen = 0;
};

TEST_F(GameMgrTest, ResetClosesStateOnlyAtEndOfFrame) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    auto* gm = Boot();
    auto* probe = engine.CreateObject("probe")->AddComponent<GenerationProbe>();
    uint64_t before = Generation();
    gm->StartGame(true);
    EXPECT_EQ(Generation(), before); // nothing yet
    engine.Step(0.02);
    EXPECT_EQ(probe->seen, before); // later in that frame the old state still answered
    EXPECT_EQ(Generation(), before + 1);
    EXPECT_EQ(Global("starts"), "1");
    EXPECT_EQ(Global("mainRuns"), std::nullopt); // Main is not run again in the new state
    EXPECT_FALSE(gm->m_GameLuaMgr.Absent());
}

TEST_F(GameMgrTest, TwoResetsInOneFrameEachRecreateAndLastTableStays) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    auto* gm = Boot();
    uint64_t before = Generation();
    gm->StartGame(true);
    gm->StartGame(true);
    engine.Step(0.02);
    EXPECT_EQ(Generation(), before + 2);
    EXPECT_EQ(gm->m_GameLuaMgr.Generation(), Generation());
    EXPECT_EQ(Global("starts"), "1");
}

TEST_F(GameMgrTest, OldTableIsAbsentAfterReset) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    auto* gm = Boot();
    gm->StartGame(false);
    script::ScriptTable old = gm->m_GameLuaMgr;
    gm->StartGame(true);
    engine.Step(0.02);
    EXPECT_TRUE(old.Absent());
    EXPECT_NO_THROW(LuaUtil::CallLuaFunction(old, "Start"));
}

TEST_F(GameMgrTest, ImeiDefaultsAndLastSetterWins) {
    auto* gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    EXPECT_EQ(gm->OnGetImei(), "EEEEEEEEE");
    gm->GetIMEI("111");
    gm->GetAndroidOAID("oaid-2");
    EXPECT_EQ(gm->OnGetImei(), "oaid-2");
    // The host's own messages reach the root by name.
    EXPECT_TRUE(engine.SendMessage("GameMgr", "GetIMEI", "333"));
    EXPECT_EQ(gm->OnGetImei(), "333");
}

TEST_F(GameMgrTest, BuglyConfigIsLoggedAndHandedToCrashClient) {
    auto* gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    gm->setBuglyDefaultConfig("dev", "chan", "1.2", "77", "user", "Pixel");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "bugly初始化:dev,chan,1.2,77,user,Pixel"));
    EXPECT_EQ(crash.deviceId, "dev");
    EXPECT_EQ(crash.config, (std::vector<std::string>{"chan", "1.2", "77", "user", "Pixel"}));
}

// A backend the root needs that was never wired is named in the error of the moment that needed it; the root
// does the rest of its work.
TEST_F(GameMgrTest, AMissingBackendIsNamedAndTheRestGoesOn) {
    Script("Main.lua", kMain);
    engine.GetServices().http.Unwire();
    engine.GetServices().crashReporter.Unwire();
    auto* gm = Boot();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Awake: No HTTP client is wired into this engine"));
    EXPECT_NE(gm->GetSceneObject().GetComponent<GameTimerTask>(), nullptr);
    EXPECT_EQ(Global("mainCalls"), "1");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Start: No crash reporter is wired into this engine"));
    EXPECT_THROW(gm->setBuglyDefaultConfig("dev", "chan", "1.2", "77", "user", "Pixel"), MissingServiceError);
}

TEST_F(GameMgrTest, UncaughtErrorsReachCrashClientOnceEnabled) {
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", "local t = {}\nfunction t.Start() error('late') end\nreturn t\n");
    auto* gm = Boot();
    engine.RunHook("test", [&] { gm->StartGame(false); });
    ASSERT_EQ(crash.reports.size(), 1u);
    EXPECT_NE(crash.reports[0].find("LGameMgr.lua:2: late"), std::string::npos);
}

// Notes at quit whether the scripts were already gone.
class QuitProbe : public Component {
    LUMBERA_TYPE(QuitProbe, Component)
public:
    explicit QuitProbe(SceneObject& o) : Component(o) {}
    void OnApplicationQuit() override {
        auto* host = GetEngine().ComponentSingletonSlot<script::ScriptHost>().Get();
        *stateOpenAtQuit = host && host->State() && host->State()->IsOpen();
    }
    bool* stateOpenAtQuit = nullptr;
};

TEST_F(GameMgrTest, QuitClosesScriptStateBeforeOtherServicesShutDown) {
    Script("Main.lua", kMain);
    Boot();
    bool open = true;
    engine.CreateObject("probe")->AddComponent<QuitProbe>()->stateOpenAtQuit = &open;
    engine.Quit();
    EXPECT_FALSE(open);
}

TEST_F(GameMgrTest, InstanceFindsOrCreatesComponentNamedAfterType) {
    GameMgr* first = GameMgr::Instance(engine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSceneObject().Name(), "GameMgr");
    EXPECT_EQ(GameMgr::Instance(engine), first);
    engine.Destroy(&first->GetSceneObject());
    engine.Step(0.02);
    GameMgr* second = GameMgr::Instance(engine);
    EXPECT_NE(second, nullptr);
    EXPECT_TRUE(Ref<GameMgr>(second).Alive());
}

TEST_F(GameMgrTest, InstancePrefersExistingActiveComponent) {
    auto* placed = engine.CreateObject("Root")->AddComponent<GameMgr>();
    EXPECT_EQ(GameMgr::Instance(engine), placed);
}

} // namespace
