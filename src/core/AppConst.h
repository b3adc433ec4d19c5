#pragma once

#include <string>

namespace lumbera {

// Build constants of the shell; the last three are settable at run time (one set per engine).
struct AppConst {
    static constexpr bool DebugMode = false;
    static constexpr bool ExampleMode = true;
    static constexpr bool IsUseAB = true;
    static constexpr bool UpdateMode = false;
    static constexpr bool LuaByteMode = true;
    static constexpr bool LuaBundleMode = false; // scripts are read as files
    static constexpr int TimerInterval = 1;
    static constexpr int GameFrameRate = 30;
    static constexpr const char* LuaTempDir = "Lua/";
    static constexpr const char* ExtName = ""; // bundle file extension
    static constexpr const char* AssetDir = "StreamingAssets";

    std::string UserId;
    int SocketPort = 0;
    std::string SocketAddress;
};

} // namespace lumbera
