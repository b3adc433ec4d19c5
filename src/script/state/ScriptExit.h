#pragma once

#include <lua.hpp>

namespace lumbera::script {

// The error value os.exit raises to unwind the scripts; the host's calls treat it as a normal end.
bool IsQuitSentinel(lua_State* L, int idx);
[[noreturn]] void RaiseQuitSentinel(lua_State* L);

// From now on no script code of L's state runs to its end: every Lua instruction raises the sentinel again,
// so a pcall, xpcall or coroutine that catches it cannot go on, and every protected level it unwinds
// returns to Lua code that raises once more, until the host's call is reached. Compiled traces run no hooks,
// so they are dropped and the compiler is turned off. Finalizers run no hooks either, so the collector stops:
// Lua finalizers run only when the state is closed.
void StopScriptCode(lua_State* L);

// Wraps the message handlers that xpcall takes in a Lua function that calls them (a tail call: tracebacks stay
// as they were) unless the state is exiting, so that then no handler runs either, not even a C function such
// as print. L must belong to a ScriptState and have the base library open.
void GuardMessageHandlers(lua_State* L);

} // namespace lumbera::script
