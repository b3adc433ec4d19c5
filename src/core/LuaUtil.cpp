/*
 * Forwards a named call on a script table to CallField with its arguments.
 */
#include "core/LuaUtil.h"

namespace lumbera {

void LuaUtil::CallLuaFunction(const script::ScriptTable& table, std::string_view name,
                              std::span<const script::ScriptValue> args) {
    table.CallField(name, args);
}

} // namespace lumbera
