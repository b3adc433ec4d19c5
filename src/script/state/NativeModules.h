#pragma once

#include <lua.hpp>

namespace lumbera::script {

// Puts the native modules into package.preload, so `require` finds them by name: "cjson", "cjson.safe",
// "lpeg", "socket.core", "pb" ("bit" is LuaJIT's own).
void OpenNativeModules(lua_State* L);

} // namespace lumbera::script
