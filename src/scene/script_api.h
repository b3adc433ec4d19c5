#pragma once

struct lua_State;

namespace lumbera {

// The game scene's entity components as scripts see them: creatures, figure skins, skeleton players, dragons
// and the gun showcase.
void RegisterSceneScriptApi(lua_State* L);

} // namespace lumbera
