#pragma once

struct lua_State;

namespace lumbera {

// The UI framework's classes as scripts see them: windows, window components, screen adaptation, message box
// and toast.
void RegisterUiScriptApi(lua_State* L);

} // namespace lumbera
