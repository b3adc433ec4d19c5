#pragma once

struct lua_State;

namespace lumbera {

// AudioManager and UIButtonSound as scripts see them.
void RegisterAudioScriptApi(lua_State* L);

} // namespace lumbera
