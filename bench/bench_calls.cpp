// Cost of the shell's calls into script functions against the bare C API doing the same work: a plain
// lua_pcall, and a lua_pcall with a traceback handler kept as a registry reference (what the shell's calls do
// so that script errors carry their stack). Run with --benchmark_format=json for machine-readable output.
#include "engine/Engine.h"
#include "script/ScriptRef.h"
#include "script/ScriptState.h"

#include <benchmark/benchmark.h>

#include <array>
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

} // namespace

BENCHMARK_MAIN();
