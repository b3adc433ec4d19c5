#pragma once

struct lua_State;

namespace lumbera::script {

// Clips, the clip-list Animation with its states, animator controllers and the Animator, for scripts.
void RegisterAnimApi(lua_State* L);

} // namespace lumbera::script
