#pragma once

struct lua_State;

namespace lumbera::script {

// Audio sources and clips, for scripts.
void RegisterAudioApi(lua_State* L);

} // namespace lumbera::script
