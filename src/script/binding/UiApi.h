#pragma once

struct lua_State;

namespace lumbera::script {

// The canvas, its scaler and the widgets, for scripts.
void RegisterUiApi(lua_State* L);

} // namespace lumbera::script
