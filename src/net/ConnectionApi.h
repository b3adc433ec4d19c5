#pragma once

struct lua_State;

namespace lumbera {

// The connection classes as scripts see them: WebClientUnit, WebClientGroup (with WebClientGroup.IPInfo),
// TCPClientMgr and its two callback types.
void RegisterConnectionScriptApi(lua_State* L);

} // namespace lumbera
