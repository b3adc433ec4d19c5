#pragma once

#include "core/AppPaths.h"

#include <string>

namespace lumbera {

class Engine;

// Where the script host finds script files.
struct LuaConst {
    LuaConst() = default;
    // The engine's, from its AppPaths (throws MissingServiceError when they are not wired).
    explicit LuaConst(Engine& engine);

    std::string luaDir; // development script folder: application data path + "/Lua"; unused on a device
    std::string osDir = "Android";
    std::string luaResDir; // downloaded scripts: the download folder + "/Lua" (a doubled slash, read as one)
    std::string zbsDir;    // remote debugger files: luaResDir + "/mobdebug/"
    bool openLuaSocket = true;
    bool openLuaDebugger = false;

    static LuaConst From(const AppPaths& paths);
    // The search directory the host adds when a state starts: the download folder + "lua".
    static std::string SearchDir(const AppPaths& paths) { return paths.DownloadDir() + "lua"; }
};

} // namespace lumbera
