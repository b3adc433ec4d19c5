#pragma once

#include "script/binding/Stack.h"
#include "script/state/ScriptRef.h"
#include "script/state/ScriptState.h"
#include "script/state/StackGuard.h"

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>

namespace lumbera::script {

// The ScriptState a function argument can be kept for; a Lua error naming the argument when L has none.
ScriptState& StateForCallback(lua_State* L, int idx);
// Inside a callback's protected call: the script returned something other than `expected`.
[[noreturn]] void CallbackResultError(lua_State* L, const std::string& expected);

namespace detail {

// A C++ callable made from a script function. Calls go through the state's protected call: a script error
// throws ScriptError, a closed state makes the call do nothing (and return R{}).
template <class R, class... A> class Delegate {
    static_assert(!std::is_reference_v<R>, "a callback returns a value");

public:
    Delegate(ScriptFunction fn, ScriptState& state) : fn_(std::move(fn)), state_(&state) {}

    R operator()(A... args) const { return Invoke(fn_, *state_, args...); }

    // One call of fn, which must belong to state unless it is absent; fn must outlive the call.
    static R Invoke(const ScriptFunction& fn, ScriptState& state, const std::remove_reference_t<A>&... args) {
        // Not absent means the state that made the reference is still open, so state is valid.
        if (fn.Absent()) return R();
        lua_State* L = state.L();
        StackGuard guard(L);
        Call call{fn, std::tuple<const std::remove_reference_t<A>&...>(args...), {}};
        lua_pushcfunction(L, &Delegate::Run);
        lua_pushlightuserdata(L, &call);
        if (!state.ProtectedCall(1, 0)) return R(); // the script ended the program
        if constexpr (!std::is_void_v<R>) return std::move(*call.result);
    }

private:
    struct Call {
        const ScriptFunction& fn;
        std::tuple<const std::remove_reference_t<A>&...> args;
        std::conditional_t<std::is_void_v<R>, char, std::optional<std::conditional_t<std::is_void_v<R>, char, R>>>
            result;
    };

    // Pushing the arguments and reading the result may raise, so they run protected too.
    static int Run(lua_State* L) {
        Call& call = *static_cast<Call*>(lua_touserdata(L, 1));
        call.fn.Push(L);
        std::apply([L](const auto&... a) { (Stack<std::remove_cvref_t<decltype(a)>>::Push(L, a), ...); }, call.args);
        constexpr bool kHasResult = !std::is_void_v<R>;
        lua_call(L, sizeof...(A), kHasResult ? 1 : 0);
        if constexpr (kHasResult) {
            if (!Stack<R>::Is(L, -1)) CallbackResultError(L, Stack<R>::Kind(L));
            call.result.emplace(Stack<R>::Get(L, -1));
        }
        return 0;
    }

    ScriptFunction fn_;
    ScriptState* state_;
};

} // namespace detail

// A delegate parameter: a script function becomes a std::function; nil (or left out) an empty one.
template <class R, class... A> struct Stack<std::function<R(A...)>> : StackArg {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
    static std::function<R(A...)> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_isfunction(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        ScriptState& state = StateForCallback(L, idx);
        return detail::Delegate<R, A...>(ScriptFunction::FromStack(L, idx), state);
    }
    static std::string Kind(lua_State*) { return "a function"; }
};

// Script functions and tables kept by the shell as references.
template <> struct Stack<ScriptFunction> : StackArg {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
    static ScriptFunction Get(lua_State* L, int idx) {
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        return ScriptFunction::FromStack(L, idx);
    }
    static void Push(lua_State* L, const ScriptFunction& v) { v.Push(L); }
    static std::string Kind(lua_State*) { return "a function"; }
};

template <> struct Stack<ScriptTable> : StackArg {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_istable(L, idx); }
    static ScriptTable Get(lua_State* L, int idx) {
        if (!Is(L, idx)) [[unlikely]]
            detail::Expected<Stack>(L, idx);
        return ScriptTable::FromStack(L, idx);
    }
    static void Push(lua_State* L, const ScriptTable& v) { v.Push(L); }
    static std::string Kind(lua_State*) { return "a table"; }
};

} // namespace lumbera::script
