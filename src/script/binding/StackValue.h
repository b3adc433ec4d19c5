#pragma once

#include "script/binding/BindingHandle.h"
#include "script/binding/Stack.h"

#include <memory>
#include <type_traits>

namespace lumbera::script {

// Pushes the metatable of the value class registered for valueKey; a Lua error when there is none.
void PushValueMetatable(lua_State* L, const void* valueKey);

// A C++ value in a userdata of its registered value class (Class<T> for a non-object T). Parameters see
// the boxed value itself, so a method taking T& changes the script's value.
template <class T> struct BoxStack : StackArg {
    static_assert(std::is_class_v<T>, "no script conversion for this type");
    static bool Is(lua_State* L, int idx) { return ToBox<T>(L, idx) != nullptr; }
    static T& Get(lua_State* L, int idx) {
        ValueBox<T>* b = ToBox<T>(L, idx);
        if (!b) [[unlikely]]
            detail::Expected<BoxStack>(L, idx);
        return b->value;
    }
    template <class V> static void Push(lua_State* L, V&& v) {
        PushValueMetatable(L, ValueKey<T>());
        void* memory = lua_newuserdata(L, sizeof(ValueBox<T>));
        std::construct_at(static_cast<ValueBox<T>*>(memory), std::forward<V>(v));
        lua_insert(L, -2);
        lua_setmetatable(L, -2);
    }
    static std::string Kind(lua_State* L) { return ValueKind(L, ValueKey<T>()); }
};

} // namespace lumbera::script
