#include "ui/script_api.h"

#include "script/binding/Binding.h"

namespace lumbera {

void RegisterUiScriptApi(lua_State* /*L*/) {}

} // namespace lumbera
