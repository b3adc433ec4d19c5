#pragma once

#include "script/state/ScriptRef.h"
#include "script/state/ScriptValue.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace lumbera {

struct LuaUtil {
    // Calls table[name] as a plain function (the table is not passed) with args. Nothing happens when the
    // table is absent or its state closed, or the field is not a function; a script error reaches the caller.
    static void CallLuaFunction(const script::ScriptTable& table, std::string_view name,
                                std::span<const script::ScriptValue> args);
    static void CallLuaFunction(const script::ScriptTable& table, std::string_view name,
                                std::initializer_list<script::ScriptValue> args = {}) {
        CallLuaFunction(table, name, std::span<const script::ScriptValue>(args.begin(), args.size()));
    }
};

} // namespace lumbera
