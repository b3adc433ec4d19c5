#pragma once

struct lua_State;

namespace lumbera {

// The game scene's entity components as scripts see them.
void RegisterSceneScriptApi(lua_State* L);

} // namespace lumbera
