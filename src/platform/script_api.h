#pragma once

struct lua_State;

namespace lumbera {

// The platform bridge as scripts see it: GamePaySDK and PayManager.
void RegisterPlatformScriptApi(lua_State* L);

} // namespace lumbera
