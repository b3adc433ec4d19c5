#pragma once

struct lua_State;

namespace lumbera {

// The utilities as scripts see them: the static members of GameUtils.
void RegisterUtilScriptApi(lua_State* L);

} // namespace lumbera
