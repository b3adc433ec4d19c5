#pragma once

#include "engine/scene/Object.h"

#include <lua.hpp>

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace lumbera::script {

class ScriptRef;

// A script table or function handed to a call as an argument. It points at the caller's reference, so it is
// only for argument lists built for one call, never kept.
struct ScriptRefArg {
    const ScriptRef* ref = nullptr;
    friend bool operator==(const ScriptRefArg&, const ScriptRefArg&) = default;
};

// A value crossing between the shell and the scripts: nil, boolean, number, text or a shell object; as a
// call argument also a script table or function (ScriptRefArg).
using ScriptValue = std::variant<std::monostate, bool, double, std::string, lumbera::Object*, ScriptRefArg>;

// Pushes one value; a null object pushes nil.
void PushScriptValue(lua_State* L, const ScriptValue& value);

// Reads the value at idx: nil, booleans, numbers and strings as themselves; every other kind reads as nil.
ScriptValue ToScriptValue(lua_State* L, int idx);

// Lua's truth: everything but nil (or a null object) and false.
bool IsTruthy(const ScriptValue& value);

// Plain C++ values that convert to a ScriptValue: numbers of any kind, booleans, text, shell objects.
template <class T>
concept ScriptArgument = std::same_as<std::remove_cvref_t<T>, ScriptValue> ||
    std::same_as<std::remove_cvref_t<T>, std::monostate> || std::same_as<std::remove_cvref_t<T>, std::nullptr_t> ||
    std::same_as<std::remove_cvref_t<T>, ScriptRefArg> || std::is_arithmetic_v<std::remove_cvref_t<T>> ||
    std::convertible_to<T, std::string_view> ||
    (std::is_pointer_v<std::remove_cvref_t<T>>&&
         std::is_base_of_v<lumbera::Object, std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>>);

template <ScriptArgument T> ScriptValue MakeScriptValue(T&& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, ScriptValue>)
        return std::forward<T>(value);
    else if constexpr (std::same_as<U, ScriptRefArg>)
        return value;
    else if constexpr (std::same_as<U, std::monostate> || std::same_as<U, std::nullptr_t>)
        return std::monostate{};
    else if constexpr (std::same_as<U, bool>)
        return value;
    else if constexpr (std::is_arithmetic_v<U>)
        return static_cast<double>(value);
    else if constexpr (std::convertible_to<T, std::string_view>)
        return std::string(std::string_view(value));
    else
        return static_cast<lumbera::Object*>(const_cast<std::remove_cv_t<std::remove_pointer_t<U>>*>(value));
}

} // namespace lumbera::script
