#include "ScriptFixture.h"

#include "script/state/ScriptError.h"
#include "script/state/ScriptRef.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::script::test {
namespace {

// CallBack(f) calls f the way engine code calls a script function, then returns to the script.
int CallBack(lua_State* L) {
    ScriptFunction::FromStack(L, 1).Call();
    return 0;
}

// Mark() sets global `after` from C: a C function that runs after the exit shows too.
int Mark(lua_State* L) {
    lua_pushboolean(L, 1);
    lua_setglobal(L, "after");
    return 0;
}

void RegisterHelpers(lua_State* L) {
    lua_register(L, "CallBack", CallBack);
    lua_register(L, "Mark", Mark);
}

class ScriptExitTest : public ScriptFixture {
protected:
    ScriptExitTest() { NewState(); }
    lua_State* L() const { return state->L(); }
};

// Runs code that calls os.exit(3) somewhere in state s of engine e: the run ends normally, and none of the
// code after the exit ran.
void ExpectStopped(Engine& e, ScriptState& s, const std::string& code) {
    bool ran = true;
    EXPECT_NO_THROW(ran = s.RunString(code, "=exit"));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(s.Exiting());
    EXPECT_TRUE(e.QuitRequested());
    EXPECT_EQ(e.ExitCode(), 3);
    lua_getglobal(s.L(), "after");
    EXPECT_TRUE(lua_isnil(s.L(), -1)) << "the script went on: after is a " << luaL_typename(s.L(), -1);
    lua_pop(s.L(), 1);
    EXPECT_EQ(lua_gettop(s.L()), ScriptState::kIdleTop);
}

// Whatever catches the error that os.exit unwinds the script with, no more script code runs.
TEST_F(ScriptExitTest, CaughtExitStillStopsTheScript) {
    const char* cases[] = {
        "pcall(os.exit, 3) after = true",
        "local ok, e = pcall(os.exit, 3) after = tostring(e)",
        "pcall(pcall, os.exit, 3) after = true",
        "xpcall(function() os.exit(3) end, function(e) after = 'handler' return e end) after = true",
        "xpcall(os.exit, debug.traceback, 3) after = true",
        "xpcall(os.exit, Mark, 3)",
        "xpcall(function() pcall(os.exit, 3) end, Mark)",
        "coroutine.wrap(function() os.exit(3) end)() after = true",
        "coroutine.wrap(function() pcall(os.exit, 3) after = 'inside' end)() after = true",
        "coroutine.resume(coroutine.create(function() os.exit(3) end)) after = true",
        "local co = coroutine.create(function() pcall(os.exit, 3) after = 'inside' coroutine.yield() end)\n"
        "coroutine.resume(co) coroutine.resume(co) after = true",
        // Callbacks of C functions, and a call from engine code in between.
        "string.gsub('abc', '.', function() pcall(os.exit, 3) end) after = true",
        "table.sort({3, 2, 1}, function(a, b) pcall(os.exit, 3) after = 'compare' return a < b end) after = true",
        "CallBack(function() pcall(os.exit, 3) after = 'inner' end) after = true",
        // A loop that runs compiled when the exit comes.
        "for i = 1, 1000 do if i == 500 then pcall(os.exit, 3) end if i > 500 then after = i end end",
        "local s = 0 for i = 1, 1000 do s = s + i end pcall(os.exit, 3) for i = 1, 1000 do s = s + i end after = s",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        Engine fresh;
        LogCapture freshLog(fresh.GetLog());
        ScriptState s(fresh, 1, {});
        RegisterHelpers(s.L());
        ExpectStopped(fresh, s, code);
        EXPECT_EQ(freshLog.Entries().size(), 0u);
    }
}

// Once the engine is quitting, a new state runs no scripts.
TEST_F(ScriptExitTest, StateMadeWhileQuittingRunsNothing) {
    engine.RequestQuit(3);
    ScriptState late(engine, Registry().NextGeneration(), Registry().BasePaths());
    EXPECT_TRUE(late.Exiting());
    EXPECT_FALSE(late.RunString("after = true"));
    EXPECT_TRUE(late.GetGlobalFunction("print").Absent());
    lua_getglobal(late.L(), "after");
    EXPECT_TRUE(lua_isnil(late.L(), -1));
    lua_pop(late.L(), 1);
    EXPECT_EQ(engine.ExitCode(), 3);
}

// Message handlers are wrapped for the exit; without one they work as before, yields inside included.
TEST_F(ScriptExitTest, XpcallWorksAsBefore) {
    EXPECT_EQ(Eval("result = select(2, xpcall(function() error('boom') end, function(e) return 'handled ' .. e end))"),
              ScriptValue(std::string("handled test:1: boom")));
    EXPECT_EQ(Eval("result = select(2, xpcall(function() error('boom') end, debug.traceback))\n"
                   "result = result:match('^[^\\n]*\\n[^\\n]*\\n[^\\n]*')"),
              ScriptValue(std::string("test:1: boom\nstack traceback:\n\t[C]: in function 'error'")));
    EXPECT_EQ(Eval("result = select(2, pcall(xpcall, print, nil))"),
              ScriptValue(std::string("bad argument #2 to '?' (function expected, got nil)")));
    EXPECT_EQ(Eval("local co = coroutine.wrap(function(a, b)\n"
                   "  return xpcall(function(x, y) return coroutine.yield(x + y) * 2 end, print, a, b)\n"
                   "end)\n"
                   "local first = co(1, 2)\n"
                   "local ok, second = co(first)\n"
                   "result = first .. ' ' .. tostring(ok) .. ' ' .. second"),
              ScriptValue(std::string("3 true 6")));
}

// After the exit every way into the state does nothing, and the first exit code stays.
TEST_F(ScriptExitTest, LaterCallsIntoTheStateAreRefused) {
    state->RunString("T = {}\n"
                     "function T.F() after = 'field' end\n"
                     "function G() after = 'function' end\n"
                     "function Update() after = 'update' end\n"
                     "Lazy = setmetatable({}, {__index = function() after = 'index' end})\n"
                     "getmetatable(newproxy(true)).__gc = function() after = 'finalizer' end\n");
    lua_getglobal(L(), "T");
    ScriptTable table = ScriptTable::FromStack(L(), -1);
    lua_getglobal(L(), "Lazy");
    ScriptTable lazy = ScriptTable::FromStack(L(), -1);
    lua_pop(L(), 2);
    ScriptFunction function = state->GetGlobalFunction("G");

    ExpectStopped(engine, *state, "pcall(os.exit, 3) after = true");

    table.CallField("F");
    function.Call();
    EXPECT_EQ(function.CallForResult(), ScriptValue());
    EXPECT_EQ(lazy.Get("x"), ScriptValue());
    EXPECT_FALSE(state->CallGlobalIfFunction("Update", {}));
    EXPECT_FALSE(state->RunString("after = 'chunk'"));
    Write("res/Later.lua", "after = 'file'");
    EXPECT_FALSE(state->RunFile("Later"));
    EXPECT_FALSE(state->RunFileForTable("Later"));
    EXPECT_TRUE(state->GetGlobalFunction("G").Absent());
    state->FullGC();
    state->Exit(9);
    // Finalizers run no hooks, so the collector is off: allocations of host code run no script finalizer.
    for (int i = 0; i < 100000; ++i) {
        lua_pushfstring(L(), "garbage %d", i);
        lua_pop(L(), 1);
    }
    ExpectStopped(engine, *state, "");
    EXPECT_EQ(log.Entries().size(), 0u);
}

} // namespace
} // namespace lumbera::script::test
