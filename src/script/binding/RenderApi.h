#pragma once

struct lua_State;

namespace lumbera::script {

// Cameras, rays and render textures, for scripts.
void RegisterRenderApi(lua_State* L);

} // namespace lumbera::script
