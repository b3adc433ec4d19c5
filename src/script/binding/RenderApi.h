#pragma once

struct lua_State;

namespace lumbera::script {

// Cameras, rays, render textures, renderers, meshes and materials, for scripts.
void RegisterRenderApi(lua_State* L);

} // namespace lumbera::script
