#pragma once

struct lua_State;

namespace lumbera {

// GameObjectPool as scripts see it, with GameObjectPool.PoolGameObj.
void RegisterPoolScriptApi(lua_State* L);

} // namespace lumbera
