/*
 * Stores the opener of each bundled native module in package.preload; none runs until a script
 * requires it. OpenNativeModules reads the global package table, so that library must be opened in
 * the state first.
 */
#include "script/state/NativeModules.h"

#include "script/pb/PbModule.h"

// The Debian Lua 5.1 modules; their Lua symbols resolve against our LuaJIT.
extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace lumbera::script {
namespace {

struct NativeModule {
    const char* name;
    lua_CFunction open;
};

constexpr NativeModule kModules[] = {
    {"cjson", luaopen_cjson}, {"cjson.safe", luaopen_cjson_safe},
    {"lpeg", luaopen_lpeg},   {"socket.core", luaopen_socket_core},
    {"pb", OpenPbModule},
};

} // namespace

void OpenNativeModules(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    for (const NativeModule& module : kModules) {
        lua_pushcfunction(L, module.open);
        lua_setfield(L, -2, module.name);
    }
    // Drops package.preload and package, leaving the stack as it was.
    lua_pop(L, 2);
}

} // namespace lumbera::script
