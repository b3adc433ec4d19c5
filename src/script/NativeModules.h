#pragma once

#include <lua.hpp>

namespace lumbera::script {

// Puts the native modules into package.preload, so `require` finds them by name: "cjson", "cjson.safe",
// "lpeg", "socket.core" ("bit" is LuaJIT's own). "pb" is not part of this build; requiring it fails with a
// clear message until a script API registration puts the real module in its place.
void OpenNativeModules(lua_State* L);

} // namespace lumbera::script
