// Feeds pb.decode arbitrary bytes as each message type of tests/script/pb/game.proto: it must answer with a
// table or nil and a message, never crash; a table it gives must encode again.
#include "script/pb/PbModule.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* kTypes[] = {"game.AllKinds", "game.Settings", "game.Node", "game.Item"};

// One state for the whole run: loading the types per input would measure the loader, not the decoder.
lua_State* SharedState() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        lua_pushcfunction(s, lumbera::script::OpenPbModule);
        lua_call(s, 0, 1);
        lua_setglobal(s, "pb");
        const char* setup = "assert(pb.loadfile('" LUMBERA_PB_FUZZ_SET "'))\n"
                            "function check(name, bytes)\n"
                            "  local t, err = pb.decode(name, bytes)\n"
                            "  if t == nil then assert(type(err) == 'string') return end\n"
                            "  pb.encode(name, t)\n"
                            "end\n";
        if (luaL_dostring(s, setup) != 0) __builtin_trap();
        // Closed at exit: the type pool lives in LuaJIT's own memory, where the leak checker cannot see it.
        std::atexit([] { lua_close(SharedState()); });
        return s;
    }();
    return L;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    lua_State* L = SharedState();
    lua_getglobal(L, "check");
    lua_pushstring(L, kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])]);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    if (lua_pcall(L, 2, 0, 0) != 0) __builtin_trap(); // a decoded table that does not encode, or a raised error
    lua_settop(L, 0);
    return 0;
}
