#include "core/LuaConst.h"

namespace lumbera {

LuaConst LuaConst::From(const AppPaths& paths) {
    LuaConst c;
    c.luaDir = paths.applicationDataPath + "/Lua";
    c.luaResDir = paths.DownloadDir() + "/Lua";
    c.zbsDir = c.luaResDir + "/mobdebug/";
    return c;
}

} // namespace lumbera
