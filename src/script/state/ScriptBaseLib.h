#pragma once

#include "script/state/ScriptLookup.h"

#include <lua.hpp>

namespace lumbera::script {

// Replaces the parts of the standard library that would reach outside the shell: `print` writes to stdout,
// `os.exit` asks the engine to quit instead of ending the process (and stops the state's scripts), and `require`,
// `dofile` and `loadfile` find scripts through the script file lookup only. L must belong to a ScriptState.
void OpenBaseOverrides(lua_State* L);

// Loads a found script as a function, with chunk name "@" + its path so errors name the file and line.
// Returns lua_load's status; on failure the message is pushed instead.
int LoadScript(lua_State* L, const ScriptSource& source);

} // namespace lumbera::script
