#pragma once

#include "script/state/ScriptLookup.h"

#include <lua.hpp>

namespace lumbera::script {

// Replaces the parts of the standard library that would reach outside the shell: `print` writes to stdout,
// `os.exit` asks the engine to quit instead of ending the process, and `require`, `dofile` and `loadfile`
// find scripts through the script file lookup only. L must belong to a ScriptState.
void OpenBaseOverrides(lua_State* L);

// The error value os.exit raises to unwind the script; the host's calls treat it as a normal end.
bool IsQuitSentinel(lua_State* L, int idx);

// Loads a found script as a function, with chunk name "@" + its path so errors name the file and line.
// Returns lua_load's status; on failure the message is pushed instead.
int LoadScript(lua_State* L, const ScriptSource& source);

} // namespace lumbera::script
