#pragma once

#include <lua.hpp>

#include <cassert>
#include <exception>

namespace lumbera::script {

// Asserts in debug builds that a scope leaves the Lua stack as it found it, plus `delta` values it
// promises to leave behind. A scope left by an exception is not checked: the stack is the catcher's concern.
class StackGuard {
public:
    explicit StackGuard(lua_State* L, int delta = 0)
#ifndef NDEBUG
        : L_(L), expected_(lua_gettop(L) + delta), exceptions_(std::uncaught_exceptions())
#endif
    {
        (void)L;
        (void)delta;
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
#ifndef NDEBUG
    ~StackGuard() { assert(std::uncaught_exceptions() != exceptions_ || lua_gettop(L_) == expected_); }

private:
    lua_State* L_;
    int expected_;
    int exceptions_;
#endif
};

} // namespace lumbera::script
