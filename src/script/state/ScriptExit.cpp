#include "script/state/ScriptExit.h"

#include "script/state/ScriptState.h"

#include <luajit.h>

namespace lumbera::script {
namespace {

// Only its address matters.
const char kQuitSentinel = 0;

void* QuitSentinel() { return const_cast<char*>(&kQuitSentinel); }

void RaiseOnEveryInstruction(lua_State* L, lua_Debug*) { RaiseQuitSentinel(L); }

// The handler runs at the point of the error, before the unwinding; when that error is the one the hook raised,
// the hook is still marked as running and fires for no instruction of the handler, so the wrapper asks.
// A handler that is not a function keeps xpcall's own argument error.
constexpr char kGuardedXpcall[] = R"(
local xpcall, type, exiting = xpcall, type, ...
return function(f, handler, ...)
  if type(handler) ~= 'function' then return xpcall(f, handler, ...) end
  return xpcall(f, function(e)
    if exiting() then return e end
    return handler(e)
  end, ...)
end
)";

int Exiting(lua_State* L) {
    const ScriptState* state = ScriptState::From(L);
    lua_pushboolean(L, state && state->Exiting());
    return 1;
}

} // namespace

bool IsQuitSentinel(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TLIGHTUSERDATA && lua_touserdata(L, idx) == QuitSentinel();
}

void RaiseQuitSentinel(lua_State* L) {
    lua_pushlightuserdata(L, QuitSentinel());
    lua_error(L);
    __builtin_unreachable();
}

void StopScriptCode(lua_State* L) {
    lua_gc(L, LUA_GCSTOP, 0);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    // The hook is the state's, not the thread's: coroutines stop too.
    lua_sethook(L, RaiseOnEveryInstruction, LUA_MASKCOUNT, 1);
}

void GuardMessageHandlers(lua_State* L) {
    if (luaL_loadbuffer(L, kGuardedXpcall, sizeof kGuardedXpcall - 1, "=[exit]") != 0) lua_error(L);
    lua_pushcfunction(L, Exiting);
    lua_call(L, 1, 1);
    lua_setglobal(L, "xpcall");
}

} // namespace lumbera::script
