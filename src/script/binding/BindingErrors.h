#pragma once

#include <lua.hpp>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace lumbera {
struct TypeInfo;
}

namespace lumbera::script {

struct ObjectHandle;

// Cold paths of the thunks. Each raises a Lua error whose message starts with the calling script's location
// and the bound member that is running (found from the running C function), e.g.
// "main.lua:3: SceneObject:SetActive: argument 1 must be a boolean, got nil". A message of the member's own
// that already starts with its name ("LuaExtensions.SetPos: ...", with '.' or ':') gets the location only.

// The value at idx is not what the member takes; `expected` reads like "a boolean".
[[noreturn]] void ArgError(lua_State* L, int idx, const std::string& expected);
// Item `item` (1-based) of the table at idx is not what the member takes.
[[noreturn]] void ItemError(lua_State* L, int idx, size_t item, const std::string& expected);
// The object at idx has been destroyed.
[[noreturn]] void DeadObjectError(lua_State* L, int idx, const ObjectHandle& handle);
// No overload of the running member takes the given arguments; firstArg is the first non-self argument.
[[noreturn]] void OverloadError(lua_State* L, int firstArg);
// Any other failure of the running member.
[[noreturn]] void MemberError(lua_State* L, std::string_view message);

// Inside a catch block of a thunk: pushes the error message for a C++ exception (what may be null).
void PushCallException(lua_State* L, const char* what);
// Inside a catch (...) block: rethrows when the exception is a Lua error unwinding through C++ frames.
void RethrowIfForeign();

// Runs fn, which returns the number of values it pushed. A C++ exception leaves its message on the stack and
// gives -1, for the caller to raise once no C++ frame of its own is left; a Lua error passes through.
template <class Fn> int Guarded(lua_State* L, Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        PushCallException(L, e.what());
    } catch (...) {
        RethrowIfForeign();
        PushCallException(L, nullptr);
    }
    return -1;
}

// "file:line: " of the script that touched a bound value (binding closures skipped), or "" from C.
std::string ScriptWhere(lua_State* L);

// "a SceneObject", "a Vector3": expected kinds of registered classes.
std::string ObjectKind(const TypeInfo& type);
std::string ValueKind(lua_State* L, const void* valueKey);

} // namespace lumbera::script
