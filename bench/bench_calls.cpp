// Cost of the shell's calls into script functions against hand-written C API code doing the same call.
// The baseline that counts is Raw*WithHandler: a lua_pcall with a traceback handler, kept the way a careful
// hand-written caller keeps one (a registry reference made once, pushed with lua_rawgeti on every call), the
// table or function from a registry reference, the field read with lua_getfield. It skips the check that the
// field is a function, which CallField makes, so it is the cheaper of the two. Raw* without a handler is the
// floor: errors would carry no traceback. *Nested runs the shell's calls from inside another call (script ->
// C++ -> script), where they push their handler from the registry too.
// Run with --benchmark_format=json for machine-readable output.
#include "engine/scene/Engine.h"
#include "script/state/ScriptRef.h"
#include "script/state/ScriptState.h"

#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using lumbera::Engine;
using namespace lumbera::script;

constexpr const char* kScript = R"(
acc = 0
Handler = {}
function Handler.OnEvent(x) acc = acc + x end
)";

struct Fixture {
    Engine engine;
    ScriptState state{engine, 1, {}};
    ScriptTable table;
    ScriptFunction function;
    int tableRef = LUA_NOREF;
    int functionRef = LUA_NOREF;
    int handlerRef = LUA_NOREF;

    Fixture() {
        state.RunString(kScript);
        lua_State* L = state.L();
        lua_getglobal(L, "Handler");
        table = ScriptTable::FromStack(L, -1);
        lua_getfield(L, -1, "OnEvent");
        function = ScriptFunction::FromStack(L, -1);
        functionRef = luaL_ref(L, LUA_REGISTRYINDEX);
        tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getglobal(L, "debug");
        lua_getfield(L, -1, "traceback");
        handlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);
    }
};

const std::array<ScriptValue, 1> kArgs{1.0};

// Runs body inside a call of the fixture's state, so the shell's calls it makes are nested ones.
void RunNested(Fixture& f, const std::function<void()>& body) {
    lua_State* L = f.state.L();
    lua_pushcfunction(L, [](lua_State* L) {
        (*static_cast<const std::function<void()>*>(lua_touserdata(L, 1)))();
        return 0;
    });
    lua_pushlightuserdata(L, const_cast<std::function<void()>*>(&body));
    f.state.ProtectedCall(1, 0);
}

void RawPcallField(benchmark::State& bs) {
    Fixture f;
    lua_State* L = f.state.L();
    for (auto _ : bs) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.tableRef);
        lua_getfield(L, -1, "OnEvent");
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        lua_pop(L, 1);
    }
}
BENCHMARK(RawPcallField);

void RawPcallFieldWithHandler(benchmark::State& bs) {
    Fixture f;
    lua_State* L = f.state.L();
    for (auto _ : bs) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.handlerRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.tableRef);
        lua_getfield(L, -1, "OnEvent");
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 0, -4) != 0) lua_pop(L, 1);
        lua_pop(L, 2);
    }
}
BENCHMARK(RawPcallFieldWithHandler);

void CallField(benchmark::State& bs) {
    Fixture f;
    for (auto _ : bs) f.table.CallField("OnEvent", kArgs);
}
BENCHMARK(CallField);

void CallFieldNested(benchmark::State& bs) {
    Fixture f;
    RunNested(f, [&] {
        for (auto _ : bs) f.table.CallField("OnEvent", kArgs);
    });
}
BENCHMARK(CallFieldNested);

void RawPcallFunction(benchmark::State& bs) {
    Fixture f;
    lua_State* L = f.state.L();
    for (auto _ : bs) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.functionRef);
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
}
BENCHMARK(RawPcallFunction);

void RawPcallFunctionWithHandler(benchmark::State& bs) {
    Fixture f;
    lua_State* L = f.state.L();
    for (auto _ : bs) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.handlerRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.functionRef);
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 0, -3) != 0) lua_pop(L, 1);
        lua_pop(L, 1);
    }
}
BENCHMARK(RawPcallFunctionWithHandler);

void FunctionCall(benchmark::State& bs) {
    Fixture f;
    for (auto _ : bs) f.function.Call(kArgs);
}
BENCHMARK(FunctionCall);

void FunctionCallNested(benchmark::State& bs) {
    Fixture f;
    RunNested(f, [&] {
        for (auto _ : bs) f.function.Call(kArgs);
    });
}
BENCHMARK(FunctionCallNested);

} // namespace

BENCHMARK_MAIN();
