#pragma once

struct lua_State;

namespace lumbera {

// The application core's classes as scripts see them: GameMgr, AppConst, LuaExtensions.
void RegisterCoreScriptApi(lua_State* L);

} // namespace lumbera
