/*
 * Derives the script folders from the app's paths; zbsDir is built from luaResDir, which must
 * therefore be set first.
 */
#include "core/LuaConst.h"

#include "engine/scene/Engine.h"

namespace lumbera {

LuaConst::LuaConst(Engine& engine) : LuaConst(From(engine.GetServices().Get<AppPaths>())) {}

LuaConst LuaConst::From(const AppPaths& paths) {
    LuaConst c;
    c.luaDir = paths.applicationDataPath + "/Lua";
    c.luaResDir = paths.DownloadDir() + "/Lua";
    c.zbsDir = c.luaResDir + "/mobdebug/";
    return c;
}

} // namespace lumbera
