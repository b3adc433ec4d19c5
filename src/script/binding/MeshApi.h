#pragma once

struct lua_State;

namespace lumbera::script {

// Meshes, materials, property blocks, and the mesh and line renderers, for scripts.
void RegisterMeshApi(lua_State* L);

} // namespace lumbera::script
