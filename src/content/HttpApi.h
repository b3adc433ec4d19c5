#pragma once

struct lua_State;

namespace lumbera {

// HttpRequestMgr as scripts see it, with its five handler types (HttpRequestMgr_DelegateProgress, ...).
void RegisterHttpScriptApi(lua_State* L);

} // namespace lumbera
