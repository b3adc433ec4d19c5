/*
 * Tests a script state on its own, without the host component: running files and strings, calling
 * Lua through references, errors, quitting, garbage collection and closing. Two kinds of failure
 * are kept apart. A missing file or function is logged and reported by the return value, whereas
 * an error raised by Lua code arrives as a ScriptError, which ErrorOf turns into text. Comparisons
 * of lua_gettop with kIdleTop check that calls, failed ones included, leave nothing on the Lua
 * stack.
 */
#include "ScriptFixture.h"

#include "script/state/ScriptError.h"
#include "script/state/ScriptRef.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::script::test {
namespace {

using testing::HasSubstr;

// Returns the message of the ScriptError that fn throws, or "" if fn returns normally, so a check
// for a substring also fails when no error came. Exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

class ScriptStateTest : public ScriptFixture {
protected:
    // Each test starts with its own running state, with the "search" folder added.
    ScriptStateTest() { NewState(); }
};

TEST_F(ScriptStateTest, MissingScriptLogsOneLineAndFails) {
    EXPECT_FALSE(state->RunFile("Main.lua"));
    EXPECT_FALSE(state->RunFileForTable("Global/LGameMgr"));
    ASSERT_EQ(log.Entries().size(), 2u);
    // The log repeats the name as the caller wrote it, with no suffix added, and each failed run
    // produces a single line.
    EXPECT_EQ(log.Entries()[0].text, "Failed to run script 'Main.lua': file not found");
    EXPECT_EQ(log.Entries()[1].text, "Failed to run script 'Global/LGameMgr': file not found");
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(ScriptStateTest, RunFileRunsTheChunkAndMayKeepItsTable) {
    Write("res/Main.lua", "function Main() ran = true end");
    Write("pkg/Lua/Global/LGameMgr.lua", "local M = { name = 'game', level = 3 }\nreturn M");
    Write("pkg/Lua/Number.lua", "return 42");
    // Running the file only defines Main; `ran` is set later, by calling it through the reference.
    ASSERT_TRUE(state->RunFile("Main.lua"));
    auto table = state->RunFileForTable("Global/LGameMgr");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Get("name"), ScriptValue(std::string("game")));
    EXPECT_EQ(table->Get("level"), ScriptValue(3.0));
    // A missing field reads as nil, which is what a default ScriptValue stands for.
    EXPECT_EQ(table->Get("nothing"), ScriptValue());
    EXPECT_FALSE(state->RunFileForTable("Number")); // not a table: no table, no message
    EXPECT_EQ(log.Entries().size(), 0u);

    ScriptFunction main = state->GetGlobalFunction("Main");
    ASSERT_FALSE(main.Absent());
    main.Call();
    EXPECT_EQ(Global(*state, "ran"), ScriptValue(true));
    EXPECT_EQ(lua_gettop(state->L()), ScriptState::kIdleTop);
}

TEST_F(ScriptStateTest, MissingGlobalFunctionIsLoggedWhenRequired) {
    state->RunString("NotAFunction = 5");
    EXPECT_TRUE(state->GetGlobalFunction("Main").Absent());
    EXPECT_TRUE(state->GetGlobalFunction("NotAFunction").Absent());
    EXPECT_TRUE(state->GetGlobalFunction("Optional", false).Absent());
    // Three lookups but two lines: passing false marks the function as optional and keeps the log
    // quiet. A global that is not a function counts as not found.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].text, "Script function 'Main' not found");
    EXPECT_EQ(log.Entries()[1].text, "Script function 'NotAFunction' not found");
}

TEST_F(ScriptStateTest, ScriptErrorsCarryFileLineAndTraceback) {
    Write("res/Lib.lua",
          "local M = {}\n"
          "function M.Fail(x)\n"
          "  error('bad value ' .. tostring(x))\n"
          "end\n"
          "function M.Nil() local t = nil; return t.field end\n"
          "function M.Table() error({}) end\n"
          "function M.Described() error(setmetatable({}, {__tostring = function() return 'described' end})) end\n"
          "return M\n");
    Write("res/Broken.lua", "x = = 1");
    Write("res/Throws.lua", "\n\nerror('at load')");
    auto lib = state->RunFileForTable("Lib");
    ASSERT_TRUE(lib);
    struct Case {
        const char* field;
        const char* expected;
    };
    // Error objects need not be strings: one with __tostring supplies its own text, and a plain
    // table is described by its type.
    const Case cases[] = {
        {"Fail", "Lib.lua:3: bad value 7"},
        {"Nil", "Lib.lua:5: attempt to index local 't' (a nil value)"},
        {"Table", "(error object is a table value)"},
        {"Described", "described"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string what = ErrorOf([&] { lib->CallField(c.field, 7); });
        EXPECT_THAT(what, HasSubstr(c.expected));
        // The traceback is added for every kind of error object, not just for strings.
        EXPECT_THAT(what, HasSubstr("\nstack traceback:\n"));
        EXPECT_EQ(lua_gettop(state->L()), ScriptState::kIdleTop);
    }
    // The file exists but does not compile, so RunFile throws, unlike the missing file that makes
    // it return false.
    EXPECT_THAT(ErrorOf([&] { state->RunFile("Broken"); }), HasSubstr("Broken.lua:1:"));
    EXPECT_THAT(ErrorOf([&] { state->RunFile("Throws"); }), HasSubstr("Throws.lua:3: at load"));
    EXPECT_THAT(ErrorOf([&] { lib->GetFunction("Fail").Call("y"); }), HasSubstr("Lib.lua:3: bad value y"));
    EXPECT_EQ(log.Entries().size(), 0u); // the catcher logs, not the call
    EXPECT_EQ(lua_gettop(state->L()), ScriptState::kIdleTop);
}

TEST_F(ScriptStateTest, CallFieldCallsFunctionsOnlyAndWithoutSelf) {
    // Record stores how many arguments it got, the first and the last. If the table were passed as
    // self, the call with three arguments below would show 4, and `first` would be the table.
    state->RunString(
        "T = { count = 3, sub = {} }\n"
        "function T.Record(...) T.args = select('#', ...); T.first = ...; T.last = select(T.args, ...) end\n");
    lua_getglobal(state->L(), "T");
    ScriptTable table = ScriptTable::FromStack(state->L(), -1);
    lua_pop(state->L(), 1);

    // A number, a table and an absent field are all skipped without an error, and `args` stays nil
    // because Record was not called.
    for (const char* skipped : {"count", "sub", "missing"}) table.CallField(skipped, 1, 2);
    EXPECT_EQ(table.Get("args"), ScriptValue());

    table.CallField("Record", 1, "two", true);
    EXPECT_EQ(table.Get("args"), ScriptValue(3.0));
    EXPECT_EQ(table.Get("first"), ScriptValue(1.0));
    EXPECT_EQ(table.Get("last"), ScriptValue(true));
    // An explicit nil still counts as an argument, so `args` is 1 while `first` is nil.
    table.CallField("Record", ScriptValue());
    EXPECT_EQ(table.Get("args"), ScriptValue(1.0));
    EXPECT_EQ(table.Get("first"), ScriptValue());
    EXPECT_TRUE(table.GetFunction("count").Absent());
    EXPECT_FALSE(table.GetFunction("Record").Absent());
    EXPECT_EQ(lua_gettop(state->L()), ScriptState::kIdleTop);
}

TEST_F(ScriptStateTest, FieldsComeThroughMetatables) {
    // Derived has no fields of its own, so whatever it yields comes from Base. Strict raises an
    // error for any absent field.
    state->RunString("Base = { Greet = function(who) Greeted = who end, kind = 'base' }\n"
                     "Derived = setmetatable({}, { __index = Base })\n"
                     "Strict = setmetatable({}, { __index = function(_, k) error('no field ' .. k) end })\n");
    lua_getglobal(state->L(), "Derived");
    ScriptTable derived = ScriptTable::FromStack(state->L(), -1);
    lua_getglobal(state->L(), "Strict");
    ScriptTable strict = ScriptTable::FromStack(state->L(), -1);
    // Two tables were pushed; the references keep them reachable after both are popped.
    lua_pop(state->L(), 2);

    EXPECT_EQ(derived.Get("kind"), ScriptValue(std::string("base")));
    derived.CallField("Greet", "derived");
    EXPECT_EQ(Global(*state, "Greeted"), ScriptValue(std::string("derived")));
    // Here the lookup of the field fails, before there is anything to call, and that error too
    // reaches C++ as a ScriptError.
    EXPECT_THAT(ErrorOf([&] { strict.CallField("Anything"); }), HasSubstr("no field Anything"));
    EXPECT_EQ(lua_gettop(state->L()), ScriptState::kIdleTop);
}

TEST_F(ScriptStateTest, CallForResultGivesTheFirstResult) {
    state->RunString("function Pair(a, b) return a + b, 'second' end\n"
                     "function Nothing() end\n"
                     "function Echo(x) return x end\n");
    // The second result is dropped: Pair(2, 3) returns 5 and 'second', and only 5 comes back.
    EXPECT_EQ(state->GetGlobalFunction("Pair").CallForResult(2, 3), ScriptValue(5.0));
    EXPECT_EQ(state->GetGlobalFunction("Nothing").CallForResult(), ScriptValue());
    EXPECT_EQ(state->GetGlobalFunction("Echo").CallForResult(std::string("text")), ScriptValue(std::string("text")));
    EXPECT_EQ(state->GetGlobalFunction("Echo").CallForResult(false), ScriptValue(false));
    // nullptr is passed to Lua as nil.
    EXPECT_EQ(state->GetGlobalFunction("Echo").CallForResult(nullptr), ScriptValue());
    // Truth follows Lua's rules, where 0 is true, not those of C++.
    EXPECT_TRUE(IsTruthy(state->GetGlobalFunction("Echo").CallForResult(0)));
    EXPECT_FALSE(IsTruthy(state->GetGlobalFunction("Echo").CallForResult(false)));
}

TEST_F(ScriptStateTest, ReferencesAreAbsentOnceTheStateIsClosed) {
    // Both functions raise an error if they run, so the calls after Close can only pass by not
    // running them.
    state->RunString("T = { F = function() error('must not run') end }\n"
                     "function G() error('must not run') end\n");
    lua_getglobal(state->L(), "T");
    ScriptTable table = ScriptTable::FromStack(state->L(), -1);
    lua_pop(state->L(), 1);
    ScriptFunction function = state->GetGlobalFunction("G");
    ScriptTable copy = table;
    ASSERT_FALSE(table.Absent());
    EXPECT_EQ(table.Generation(), state->Generation());

    state->Close();
    EXPECT_EQ(state->L(), nullptr);
    // The casts to the common base let one loop cover tables and functions.
    for (const ScriptRef* ref : {static_cast<const ScriptRef*>(&table), static_cast<const ScriptRef*>(&copy),
                                 static_cast<const ScriptRef*>(&function)}) {
        EXPECT_TRUE(ref->Absent());
        // Generation 0 means that there is no state behind the reference.
        EXPECT_EQ(ref->Generation(), 0u);
    }
    EXPECT_NO_THROW(table.CallField("F"));
    EXPECT_NO_THROW(function.Call(1, 2));
    EXPECT_EQ(function.CallForResult(), ScriptValue());
    EXPECT_EQ(table.Get("F"), ScriptValue());
    EXPECT_TRUE(table.GetFunction("F").Absent());
    // A closed state still accepts these calls and answers with false or an absent reference.
    EXPECT_FALSE(state->RunFile("Main.lua"));
    EXPECT_TRUE(state->GetGlobalFunction("G").Absent());
    state.reset(); // the refs outlive their state
}

TEST_F(ScriptStateTest, ReferencesDoNotCrossStates) {
    state->RunString("function F() end");
    ScriptFunction f = state->GetGlobalFunction("F");
    // Lives beside the fixture's state and is not started; it already has a Lua state that can be
    // used.
    ScriptState other(engine, Registry().NextGeneration(), Registry().BasePaths());
    f.Push(other.L());
    // Pushing into a state the reference does not belong to gives nil. One value is pushed in
    // either case, so the caller pops one regardless.
    EXPECT_TRUE(lua_isnil(other.L(), -1));
    lua_pop(other.L(), 1);
    f.Push(state->L());
    EXPECT_TRUE(lua_isfunction(state->L(), -1));
    lua_pop(state->L(), 1);
    // A pseudo-index works as well as a real stack position; nothing is pushed here, so nothing is
    // popped.
    EXPECT_TRUE(ScriptTable::FromStack(other.L(), LUA_GLOBALSINDEX).Generation() == other.Generation());
    EXPECT_NE(other.Generation(), state->Generation());
}

TEST_F(ScriptStateTest, ReleasedReferencesFreeTheirRegistrySlot) {
    state->RunString("function F() end");
    lua_State* L = state->L();
    state->GetGlobalFunction("F"); // the state keeps the name "F" interned from now on
    // Slots are reused once released, so a steady loop keeps the registry from growing.
    lua_newtable(L); // a probe ref to learn the next free slot
    // luaL_ref pops the table and takes a slot; luaL_unref puts that slot at the head of the free
    // list, so the next luaL_ref returns the same number.
    const int probe = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_unref(L, LUA_REGISTRYINDEX, probe);
    for (int i = 0; i < 100; ++i) {
        // Both references end with each round, the copy first. The slot of `f` goes back last and
        // is at the head of the free list again.
        ScriptFunction f = state->GetGlobalFunction("F");
        ScriptFunction copy = f;
    }
    lua_newtable(L);
    // Getting the probe's number again shows that its slot was free after a hundred rounds.
    EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), probe);
}

TEST_F(ScriptStateTest, OsExitRequestsQuitAndEndsTheCallNormally) {
    struct Case {
        const char* call;
        int code;
    };
    // A number is the exit code itself; no argument and true mean success, 0; false means failure,
    // 1.
    const Case cases[] = {{"os.exit(3)", 3}, {"os.exit()", 0}, {"os.exit(true)", 0}, {"os.exit(false)", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The quit request and the exit code stay with the engine, so each case needs a new one to
        // start from a clear flag.
        Engine fresh;
        LogCapture freshLog(fresh.GetLog());
        ScriptState s(fresh, 1, {});
        s.RunString(std::string("function Quit() ") + c.call + "; after = true end");
        ScriptFunction quit = s.GetGlobalFunction("Quit");
        // os.exit stops the script at once, but the C++ caller sees an ordinary return, with no
        // exception and nothing logged.
        EXPECT_NO_THROW(quit.Call());
        EXPECT_TRUE(fresh.QuitRequested());
        EXPECT_EQ(fresh.ExitCode(), c.code);
        lua_getglobal(s.L(), "after");
        EXPECT_TRUE(lua_isnil(s.L(), -1)); // the script did not go on
        lua_pop(s.L(), 1);
        EXPECT_EQ(freshLog.Entries().size(), 0u);
    }
    // An argument of the wrong type is a normal script error and must not request a quit.
    EXPECT_THAT(ErrorOf([&] { state->RunString("os.exit('soon')"); }), HasSubstr("number or boolean expected"));
    EXPECT_FALSE(engine.QuitRequested());
    Write("res/Exits.lua", "os.exit(5)\nreached = true");
    // A file ended by os.exit is reported as not run to its end, without an exception.
    EXPECT_NO_THROW(EXPECT_FALSE(state->RunFile("Exits")));
    EXPECT_EQ(engine.ExitCode(), 5);
    EXPECT_EQ(lua_gettop(state->L()), ScriptState::kIdleTop);
}

TEST_F(ScriptStateTest, PrintWritesTabSeparatedLinesToStdout) {
    testing::internal::CaptureStdout();
    state->RunString("print('a', 1, nil, true, setmetatable({}, {__tostring = function() return 'obj' end}))\n"
                     "print()");
    // Values are converted as by tostring, including __tostring, and nil is printed. The second
    // newline at the end comes from the empty print().
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\t1\tnil\ttrue\tobj\n\n");
}

TEST_F(ScriptStateTest, FullGCRunsFinalizers) {
    // newproxy(true) gives a userdata with its own metatable. It is used because Lua 5.1 honours
    // __gc on userdata but not on plain tables.
    state->RunString("local p = newproxy(true); getmetatable(p).__gc = function() collected = true end; p = nil");
    state->FullGC();
    EXPECT_EQ(Global(*state, "collected"), ScriptValue(true));
}

TEST_F(ScriptStateTest, TheStateKnowsItsEngine) {
    EXPECT_EQ(ScriptState::From(state->L()), state.get());
    EXPECT_EQ(&ScriptState::EngineOf(state->L()), &engine);
    // A coroutine has its own lua_State pointer but shares the registry and globals, so the lookup
    // must lead back to the same ScriptState. The new thread sits on the stack until the pop.
    lua_State* co = lua_newthread(state->L());
    EXPECT_EQ(ScriptState::From(co), state.get());
    lua_pop(state->L(), 1);
    // Made without ScriptState, so there is no owner to find; the test has to close it itself.
    lua_State* foreign = luaL_newstate();
    EXPECT_EQ(ScriptState::From(foreign), nullptr);
    lua_close(foreign);
}

// jit.status() returns further values after the flag; the assignment keeps just the first.
TEST_F(ScriptStateTest, JitIsOn) { EXPECT_EQ(Eval("result = jit.status()"), ScriptValue(true)); }

} // namespace
} // namespace lumbera::script::test
