/*
 * Replaces print, os.exit, dofile, loadfile and require's searchers, so that scripts are found
 * through the state's own paths. OpenBaseOverrides installs the C functions into the globals and
 * the os and package tables, which must exist by then. A load turns a name into a ScriptSource
 * with FindScript and hands it to LoadScript, which leaves either a function or a message on the
 * stack. The functions that need paths or the quit request recover their ScriptState from the
 * lua_State they are called with.
 */
#include "script/state/ScriptBaseLib.h"

#include "script/state/ScriptExit.h"
#include "script/state/ScriptState.h"

#include <cstdio>
#include <string>

namespace lumbera::script {
namespace {

int Print(lua_State* L) {
    const int n = lua_gettop(L);
    // Looked up at each call, so a script that replaces the global tostring also changes what
    // print shows.
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) std::fputc('\t', stdout);
        // Written by length, so bytes after an embedded zero are printed too.
        std::fwrite(s, 1, len, stdout);
        lua_pop(L, 1);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

// No argument, nil and true give exit code 0, false gives 1, and a number is converted to int.
int Exit(lua_State* L) {
    int code = 0;
    switch (lua_type(L, 1)) {
    case LUA_TNONE:
    case LUA_TNIL:
        break;
    case LUA_TBOOLEAN:
        code = lua_toboolean(L, 1) ? 0 : 1;
        break;
    case LUA_TNUMBER:
        code = static_cast<int>(lua_tointeger(L, 1));
        break;
    default:
        return luaL_argerror(L, 1, "number or boolean expected");
    }
    ScriptState::From(L)->Exit(code);
    // Exit only arms the stop; raising the sentinel here starts the unwinding at once and means
    // os.exit does not return to its caller.
    RaiseQuitSentinel(L);
}

// Finds the script for `name`; pushes the loaded chunk (status 0) or an error message (non-zero). C++ values
// stay inside this function so callers may raise Lua errors right after it.
int FindAndLoad(lua_State* L, const std::string& name) {
    std::string whyNot;
    const ScriptState* state = ScriptState::From(L);
    auto source = FindScript(state->Paths(), name, &whyNot);
    if (!source) {
        lua_pushfstring(L, "cannot open script '%s': %s", name.c_str(), whyNot.c_str());
        return LUA_ERRFILE;
    }
    return LoadScript(L, *source);
}

// The argument check may raise a Lua error, so it runs before any std::string exists.
int FindAndLoadArg(lua_State* L, int arg) {
    size_t len = 0;
    const char* name = luaL_checklstring(L, arg, &len);
    return FindAndLoad(L, std::string(name, len));
}

// package.loaders entry: the script of the module, or a line for require's "module not found" message.
int Searcher(lua_State* L) {
    size_t len = 0;
    const char* module = luaL_checklstring(L, 1, &len);
    const std::string name = ModuleScriptName(std::string_view(module, len));
    std::string whyNot;
    auto source = FindScript(ScriptState::From(L)->Paths(), name, &whyNot);
    if (!source) {
        lua_pushfstring(L, "\n\tno script '%s' (%s)", ScriptFileName(name).c_str(), whyNot.c_str());
        return 1;
    }
    if (LoadScript(L, *source) == 0) return 1;
    lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", module, source->path.c_str(),
                    lua_tostring(L, -1));
    return lua_error(L);
}

int DoFile(lua_State* L) {
    if (FindAndLoadArg(L, 1) != 0) return lua_error(L);
    // The call consumes the chunk, so base counts only what lies under it. With the name in slot 1
    // and the chunk in slot 2, base is 1; three results then make the top 4, and 4 - 1 returns all
    // three.
    const int base = lua_gettop(L) - 1;
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int LoadFile(lua_State* L) {
    if (FindAndLoadArg(L, 1) == 0) return 1;
    // Puts nil under the message, so the script receives nil and then the reason, as from the
    // standard loadfile.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

void InstallSearchers(lua_State* L) {
    lua_getglobal(L, "package");
    // Keep package.preload (native modules); the path and cpath searchers would read the working directory.
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 1);
    // A fresh list with two entries, so require stops looking after Searcher.
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, Searcher);
    lua_rawseti(L, -2, 2);
    // At -4 lies the package table, below the old loaders, its first entry and the new list.
    lua_setfield(L, -4, "loaders");
    lua_pop(L, 2);
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);
}

} // namespace

int LoadScript(lua_State* L, const ScriptSource& source) {
    const std::string chunkName = "@" + source.path;
    return luaL_loadbuffer(L, source.bytes.data(), source.bytes.size(), chunkName.c_str());
}

void OpenBaseOverrides(lua_State* L) {
    lua_register(L, "print", Print);
    lua_register(L, "dofile", DoFile);
    lua_register(L, "loadfile", LoadFile);
    lua_getglobal(L, "os");
    lua_pushcfunction(L, Exit);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);
    GuardMessageHandlers(L);
    InstallSearchers(L);
}

} // namespace lumbera::script
