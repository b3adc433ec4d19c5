#pragma once

#include "script/binding/BindingErrors.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lumbera::script {

// How one C++ type crosses the Lua stack. Every specialisation has:
//   kArgs       Lua values it takes as a parameter (0: supplied by the binding, e.g. lua_State*)
//   kOptional   whether the argument may be left out
//   Is(L, idx)  a cheap check without raising, used to choose between overloads
//   Get(L, idx) the value, or a Lua error naming the member and the expected kind
//   Push(L, v)  for types a member can return
//   Kind(L)     the expected kind in error messages ("a number")
// Class types without a specialisation cross as boxed values of a registered value class (StackValue.h).
template <class T> struct BoxStack;
template <class T, class Enable = void> struct Stack : BoxStack<T> {};

struct StackArg {
    static constexpr int kArgs = 1;
    static constexpr bool kOptional = false;
};

namespace detail {
// The error of a conversion, kept out of line so the checks around it stay small enough to inline.
template <class S> [[noreturn, gnu::cold, gnu::noinline]] void Expected(lua_State* L, int idx) {
    ArgError(L, idx, S::Kind(L));
}
} // namespace detail

template <> struct Stack<bool> : StackArg {
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int idx) {
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        return lua_toboolean(L, idx) != 0;
    }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static std::string Kind(lua_State*) { return "a boolean"; }
};

namespace detail {
// True when d is a whole number that T holds exactly.
template <class T> bool FitsInteger(lua_Number d) {
    constexpr auto lo = static_cast<lua_Number>(std::numeric_limits<T>::min());
    constexpr lua_Number hiExclusive = static_cast<lua_Number>(std::numeric_limits<T>::max() / 2 + 1) * 2;
    if (!(d >= lo && d < hiExclusive)) return false;
    return static_cast<lua_Number>(static_cast<T>(d)) == d;
}
} // namespace detail

template <class T> struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : StackArg {
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TNUMBER && detail::FitsInteger<T>(lua_tonumber(L, idx));
    }
    static T Get(lua_State* L, int idx) {
        const lua_Number d = lua_tonumber(L, idx);
        if (!detail::FitsInteger<T>(d) || lua_type(L, idx) != LUA_TNUMBER) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        return static_cast<T>(d);
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::string Kind(lua_State*) {
        if constexpr (sizeof(T) < sizeof(int))
            return "an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                   std::to_string(std::numeric_limits<T>::max());
        else if constexpr (std::is_unsigned_v<T>)
            return "a non-negative integer";
        else
            return "an integer";
    }
};

template <class T> struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> : StackArg {
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Get(lua_State* L, int idx) {
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        const lua_Number d = lua_tonumber(L, idx);
        // A number past the type's range becomes its infinity: the plain conversion is undefined there.
        if constexpr (sizeof(T) < sizeof(lua_Number))
            if (std::isfinite(d) && std::abs(d) > std::numeric_limits<T>::max()) [[unlikely]]
                return d > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
        return static_cast<T>(d);
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::string Kind(lua_State*) { return "a number"; }
};

// Enumerations cross as their numbers.
template <class T> struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> : StackArg {
    using U = std::underlying_type_t<T>;
    static bool Is(lua_State* L, int idx) { return Stack<U>::Is(L, idx); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Get(L, idx)); }
    static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static std::string Kind(lua_State* L) { return Stack<U>::Kind(L); }
};

// Text and byte arrays are Lua strings. A string_view points into the Lua string, valid during the call.
template <> struct Stack<std::string_view> : StackArg {
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    static std::string_view Get(lua_State* L, int idx) {
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return {s, len};
    }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Kind(lua_State*) { return "a string"; }
};

template <> struct Stack<std::string> : Stack<std::string_view> {
    static std::string Get(lua_State* L, int idx) { return std::string(Stack<std::string_view>::Get(L, idx)); }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <> struct Stack<const char*> : Stack<std::string_view> {
    static const char* Get(lua_State* L, int idx) { return Stack<std::string_view>::Get(L, idx).data(); }
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};

template <> struct Stack<std::vector<uint8_t>> : Stack<std::string_view> {
    static std::vector<uint8_t> Get(lua_State* L, int idx) {
        const std::string_view s = Stack<std::string_view>::Get(L, idx);
        return {s.begin(), s.end()};
    }
    static void Push(lua_State* L, const std::vector<uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::string Kind(lua_State*) { return "a string of bytes"; }
};

// The calling state itself; takes no Lua value.
template <> struct Stack<lua_State*> {
    static constexpr int kArgs = 0;
    static constexpr bool kOptional = false;
    static bool Is(lua_State*, int) { return true; }
    static lua_State* Get(lua_State* L, int) { return L; }
};

namespace detail {
inline int AbsIndex(lua_State* L, int idx) {
    return idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + 1 + idx : idx;
}
} // namespace detail

// Lists are tables with items 1..n.
template <class T> struct Stack<std::vector<T>> : StackArg {
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    static std::vector<T> Get(lua_State* L, int idx) {
        idx = detail::AbsIndex(L, idx);
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        const size_t n = lua_objlen(L, idx);
        std::vector<T> out;
        out.reserve(n);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<int>(i));
            if (!Stack<T>::Is(L, -1)) [[unlikely]]
                ItemError(L, idx, i, Stack<T>::Kind(L));
            out.push_back(Stack<T>::Get(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            Stack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
    static std::string Kind(lua_State*) { return "a table"; }
};

// Maps by text key are tables of those keys; a key that is no string is an error.
template <class T> struct Stack<std::map<std::string, T>> : StackArg {
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    static std::map<std::string, T> Get(lua_State* L, int idx) {
        idx = detail::AbsIndex(L, idx);
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        std::map<std::string, T> out;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            if (lua_type(L, -2) != LUA_TSTRING || !Stack<T>::Is(L, -1)) [[unlikely]]
                detail::Expected<Stack>(L, idx);
            out.insert_or_assign(Stack<std::string>::Get(L, -2), Stack<T>::Get(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
    static void Push(lua_State* L, const std::map<std::string, T>& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [key, value] : m) {
            Stack<std::string>::Push(L, key);
            Stack<T>::Push(L, value);
            lua_rawset(L, -3);
        }
    }
    static std::string Kind(lua_State*) { return "a table of names"; }
};

// Nil or left out gives no value.
template <class T> struct Stack<std::optional<T>> : StackArg {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Stack<T>::Get(L, idx);
    }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::string Kind(lua_State* L) { return Stack<T>::Kind(L) + " or nil"; }
};

} // namespace lumbera::script
