#pragma once

struct lua_State;

namespace lumbera {

// The networking classes as scripts see them: ByteBuffer (typed reads and writes over a byte stream).
void RegisterNetScriptApi(lua_State* L);

} // namespace lumbera
