/*
 * Converts between Rect and a plain script table by field name, with one list of names and members
 * serving both directions, so reading and pushing cannot disagree on the keys.
 */
#pragma once

#include "engine/scene/RectTransform.h"
#include "script/binding/Stack.h"

#include <array>
#include <string>
#include <utility>

namespace lumbera::script {

// A rectangle is a plain table {x, y, width, height}; a missing field reads as 0.
template <> struct Stack<Rect> : StackArg {
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    static Rect Get(lua_State* L, int idx) {
        // Each lua_getfield below pushes a value, after which a relative index such as -1 would
        // name another slot.
        idx = detail::AbsIndex(L, idx);
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        Rect r;
        for (auto& [name, value] : Fields(r)) {
            lua_getfield(L, idx, name);
            *value = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        return r;
    }
    static void Push(lua_State* L, const Rect& r) {
        lua_createtable(L, 0, 4);
        // Fields hands out writable pointers, so a const rectangle has to be copied first.
        Rect copy = r;
        for (const auto& [name, value] : Fields(copy)) {
            lua_pushnumber(L, *value);
            lua_setfield(L, -2, name);
        }
    }
    static std::string Kind(lua_State*) { return "a rectangle table {x, y, width, height}"; }

private:
    // The pointers lead into r, so the array must not outlive it.
    static std::array<std::pair<const char*, float*>, 4> Fields(Rect& r) {
        return {{{"x", &r.x}, {"y", &r.y}, {"width", &r.width}, {"height", &r.height}}};
    }
};

} // namespace lumbera::script
