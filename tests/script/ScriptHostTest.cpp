/*
 * Exercises the component that owns a script state: creating, starting, replacing and closing the
 * state, and the calls it makes into Lua globals on each engine step. Every test gets a fresh
 * engine with one object carrying the host. The state pointer turns null on closing and changes on
 * re-creation, so the tests ask host->State() for it again instead of keeping it. Results come
 * back through Lua globals, references taken from the state, or the captured log.
 */
#include "ScriptFixture.h"

#include "script/state/ScriptError.h"
#include "script/state/ScriptHost.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::script::test {
namespace {

using testing::HasSubstr;

// Frame functions that record what they were given, in the order they ran.
constexpr const char* kFrameScript = R"(
calls = {}
function Update(dt, unscaled) calls[#calls + 1] = string.format('U %.3f %.3f', dt, unscaled) end
function LateUpdate(...) calls[#calls + 1] = 'L' .. select('#', ...) end
function FixedUpdate(fixed) calls[#calls + 1] = string.format('F %.3f', fixed) end
)";

class ScriptHostTest : public ScriptFixture {
protected:
    // Adding the component already creates the state. The base fixture has set the script folders
    // by then, so that first state sees them.
    ScriptHostTest() {
        object = engine.CreateObject("ScriptHost");
        host = object->AddComponent<ScriptHost>();
        Write("search/Frame.lua", kFrameScript);
    }

    // The recorded calls, joined with "|", and cleared.
    std::string TakeCalls() {
        // Needs a live state in which a script has set up the global table `calls`. Two entries
        // "U" and "L0" come back as "U|L0", an empty table as "".
        ScriptState& s = *host->State();
        s.RunString("result = table.concat(calls, '|'); calls = {}", "=take");
        lua_getglobal(s.L(), "result");
        // Copied before the pop, because the characters belong to the Lua string, which may be
        // collected once it is off the stack.
        std::string text = lua_tostring(s.L(), -1);
        lua_pop(s.L(), 1);
        return text;
    }

    // Raw pointers to what the engine made; neither may be used after DestroyImmediate(object).
    SceneObject* object = nullptr;
    ScriptHost* host = nullptr;
};

TEST_F(ScriptHostTest, AwakeCreatesAStateThatIsNotRunningYet) {
    ASSERT_NE(host->State(), nullptr);
    EXPECT_FALSE(host->IsRunning());
    // The engine is new for each test, so its first state has generation 1.
    EXPECT_EQ(host->State()->Generation(), 1u);
    EXPECT_EQ(host->State()->Paths().luaResDir, Dir("res"));
}

TEST_F(ScriptHostTest, FrameDriverPassesTheFrameTimes) {
    host->StartState(Dir("search"));
    ASSERT_TRUE(host->IsRunning());
    ASSERT_TRUE(host->State()->RunFile("Frame"));
    engine.Step(0); // starts the component
    // Drops whatever the starting step recorded, so that the next comparison covers exactly one
    // step.
    TakeCalls();
    engine.SetTimeScale(0.5);
    engine.Step(0.08); // game time 0.04: two fixed steps of 0.02
    // Fixed steps come first, then Update with scaled and unscaled time, then LateUpdate, whose
    // "L0" means it was given no arguments.
    EXPECT_EQ(TakeCalls(), "F 0.020|F 0.020|U 0.040 0.080|L0");
    engine.SetTimeScale(1);
    engine.Step(0.01); // no fixed step yet
    EXPECT_EQ(TakeCalls(), "U 0.010 0.010|L0");
}

TEST_F(ScriptHostTest, FrameDriverSkipsMissingFunctionsAndStoppedStates) {
    Write("search/OnlyUpdate.lua", "calls = {}; function Update() calls[#calls + 1] = 'U' end; LateUpdate = 5");
    // The state is not started yet, so the search folder is added by hand for RunFile to find the
    // script.
    host->State()->AddSearchDir(Dir("search"));
    ASSERT_TRUE(host->State()->RunFile("OnlyUpdate"));
    engine.Step(0.02);
    EXPECT_EQ(TakeCalls(), ""); // not started: no driver

    // Starting keeps the existing state: the functions loaded above are still there and get
    // called. LateUpdate is the number 5 here and is passed over without a log line.
    host->StartState(Dir("search"));
    engine.Step(0.02);
    EXPECT_EQ(TakeCalls(), "U");
    EXPECT_EQ(log.Entries().size(), 0u);

    host->CloseState();
    EXPECT_EQ(host->State(), nullptr);
    EXPECT_FALSE(host->IsRunning());
    engine.Step(0.02); // nothing to drive, nothing raised
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ScriptHostTest, AnErrorInUpdateEndsThatStepOnly) {
    Write("search/Fails.lua", "frames = 0\n"
                              "function Update() frames = frames + 1; error('frame ' .. frames) end\n"
                              "function LateUpdate() late = (late or 0) + 1 end\n");
    host->StartState(Dir("search"));
    ASSERT_TRUE(host->State()->RunFile("Fails"));
    engine.Step(0.01);
    engine.Step(0.01);
    // The counter goes up before the error is raised, so "frame 2" shows that Update was called
    // again after failing once.
    ASSERT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_THAT(log.Entries()[0].text, HasSubstr("Fails.lua:2: frame 1"));
    EXPECT_THAT(log.Entries()[1].text, HasSubstr("Fails.lua:2: frame 2"));
    EXPECT_EQ(Global(*host->State(), "late"), ScriptValue(2.0)); // the other hooks still ran
}

TEST_F(ScriptHostTest, ANewStateHasTheNextGenerationAndOldReferencesAreAbsent) {
    host->StartState(Dir("search"));
    host->State()->RunString("T = {}; function T.F() end");
    lua_getglobal(host->State()->L(), "T");
    // FromStack leaves the table on the stack, hence the pop after it.
    ScriptTable old = ScriptTable::FromStack(host->State()->L(), -1);
    lua_pop(host->State()->L(), 1);
    const uint64_t first = host->State()->Generation();

    host->CloseState();
    EXPECT_TRUE(old.Absent());
    ScriptState& next = host->CreateState();
    EXPECT_EQ(next.Generation(), first + 1);
    EXPECT_FALSE(next.Started());
    host->StartState(Dir("search"));
    EXPECT_TRUE(host->IsRunning());
    // A reference belongs to the state it was taken from, so a new running state does not revive
    // it, and calling through it does nothing.
    EXPECT_TRUE(old.Absent());
    EXPECT_NO_THROW(old.CallField("F"));

    host->CreateState(); // replaces a live state too
    // Two creations since `first` make two generations; StartState used none, as a state already
    // existed.
    EXPECT_EQ(host->State()->Generation(), first + 2);
}

TEST_F(ScriptHostTest, DestroyingTheHostClosesTheState) {
    host->StartState(Dir("search"));
    // The comma operator makes the definition of F run before the lookup.
    ScriptFunction f = (host->State()->RunString("function F() end"), host->State()->GetGlobalFunction("F"));
    ASSERT_FALSE(f.Absent());
    engine.DestroyImmediate(object);
    EXPECT_TRUE(f.Absent());
}

TEST_F(ScriptHostTest, AScriptMayCloseItsOwnState) {
    // A script API function that closes the host's state from inside a call into that state.
    Registry().Add("closer", [this](lua_State* L) {
        // A lua_CFunction cannot capture, so the host pointer travels as the closure's upvalue.
        lua_pushlightuserdata(L, host);
        lua_pushcclosure(
            L,
            [](lua_State* L) {
                static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(1)))->CloseState();
                return 0;
            },
            1);
        lua_setglobal(L, "CloseMe");
    });
    // The constructor's state was made before "closer" was registered, so a new one is needed to
    // get CloseMe.
    host->CreateState();
    host->StartState(Dir("search"));
    host->State()->RunString("T = {}; function T.Run() CloseMe(); after = true end");
    lua_getglobal(host->State()->L(), "T");
    ScriptTable table = ScriptTable::FromStack(host->State()->L(), -1);
    lua_pop(host->State()->L(), 1);

    // The state is closed while Run is still executing in it, yet the call returns normally and
    // the state is gone afterwards.
    EXPECT_NO_THROW(table.CallField("Run"));
    EXPECT_EQ(host->State(), nullptr);
    EXPECT_TRUE(table.Absent());
    engine.Step(0.02);
    // With no state left, StartState makes one itself.
    host->StartState(Dir("search"));
    EXPECT_TRUE(host->IsRunning());
}

TEST_F(ScriptHostTest, EveryNewStateGetsTheRegisteredScriptApi) {
    Registry().Add("answer", [](lua_State* L) {
        lua_pushnumber(L, 42);
        lua_setglobal(L, "Answer");
    });
    Registry().Add("broken", [](lua_State*) { throw std::runtime_error("no such class"); });
    Registry().Add("raises", [](lua_State* L) { luaL_error(L, "bad registration"); });
    host->CreateState();
    EXPECT_EQ(Global(*host->State(), "Answer"), ScriptValue(42.0));
    // A C++ exception and a Lua error are each turned into one log line, in order of registration,
    // and neither stops the state from being created.
    ASSERT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(log.Entries()[0].text, "Failed to register script API 'broken': no such class");
    EXPECT_EQ(log.Entries()[1].text, "Failed to register script API 'raises': bad registration");
    EXPECT_EQ(lua_gettop(host->State()->L()), ScriptState::kIdleTop);
}

} // namespace
} // namespace lumbera::script::test
