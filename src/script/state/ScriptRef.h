#pragma once

#include "script/state/ScriptValue.h"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace lumbera::script {

class ScriptState;
class ScriptTable;

// One script state as its references see it: `state` is null once the state is closed. References own the
// token together with the state, so it lives while either does and a reference can test it without a weak
// pointer (references are main-thread only).
struct StateToken {
    lua_State* L = nullptr;
    uint64_t generation = 0;
    ScriptState* state = nullptr;
};

namespace detail {
// One Lua registry reference; the last copy to go releases it, if its state is still open.
class RegistryRef {
public:
    RegistryRef(std::shared_ptr<StateToken> token, int ref) : token_(std::move(token)), ref_(ref) {}
    ~RegistryRef();
    RegistryRef(const RegistryRef&) = delete;
    RegistryRef& operator=(const RegistryRef&) = delete;

private:
    std::shared_ptr<StateToken> token_;
    int ref_;
};
} // namespace detail

// Shared part of ScriptTable and ScriptFunction: a reference stamped with its state. Copies share the reference.
class ScriptRef {
public:
    // Missing, or its state has been closed.
    bool Absent() const { return !Live(); }
    explicit operator bool() const { return !Absent(); }
    // The generation of the state the reference belongs to; 0 when absent.
    uint64_t Generation() const;
    // Pushes the referenced value, or nil when absent or when L belongs to another state.
    void Push(lua_State* L) const;
    void Reset() { *this = ScriptRef(); }
    // The referenced value's identity: two references to one function or table give the same address (the
    // collector does not move objects, so it holds while referenced). Null when absent.
    const void* Address() const;
    // As an argument of a call made while this reference lives.
    ScriptRefArg Arg() const { return ScriptRefArg{this}; }

protected:
    ScriptRef() = default;
    // Takes the value at idx (which must belong to a live ScriptState) into the registry.
    ScriptRef(lua_State* L, int idx);
    // Null when absent. The token and the registry slot are kept beside the owner so that a call reads them
    // without going through it.
    StateToken* Live() const { return token_ && token_->state ? token_ : nullptr; }
    int RefId() const { return id_; }

private:
    StateToken* token_ = nullptr;
    int id_ = LUA_NOREF;
    std::shared_ptr<const detail::RegistryRef> owner_;
};

// A script function kept by the shell. Calls on an absent function do nothing; a script error throws ScriptError.
class ScriptFunction : public ScriptRef {
public:
    ScriptFunction() = default;
    // Absent unless the value at idx is a function.
    static ScriptFunction FromStack(lua_State* L, int idx);

    // Results are discarded.
    void Call(std::span<const ScriptValue> args) const;
    template <ScriptArgument... A> void Call(A&&... args) const {
        const std::array<ScriptValue, sizeof...(A)> values{MakeScriptValue(std::forward<A>(args))...};
        Call(std::span<const ScriptValue>(values));
    }
    // The first result (nil when there is none, or when absent).
    ScriptValue CallForResult(std::span<const ScriptValue> args) const;
    template <ScriptArgument... A> ScriptValue CallForResult(A&&... args) const {
        const std::array<ScriptValue, sizeof...(A)> values{MakeScriptValue(std::forward<A>(args))...};
        return CallForResult(std::span<const ScriptValue>(values));
    }
    // The first result when it is a table; absent otherwise (also when the function is absent).
    ScriptTable CallForTable(std::span<const ScriptValue> args = {}) const;

private:
    using ScriptRef::ScriptRef;
    bool Invoke(StateToken& token, std::span<const ScriptValue> args, int nresults) const;
};

// A script table kept by the shell. Reads on an absent table give nil; calls do nothing.
class ScriptTable : public ScriptRef {
public:
    ScriptTable() = default;
    // Absent unless the value at idx is a table.
    static ScriptTable FromStack(lua_State* L, int idx);

    // The field's value, through the table's metatable like any script read.
    ScriptValue Get(std::string_view name) const;
    // Absent when the field is missing or not a function.
    ScriptFunction GetFunction(std::string_view name) const;
    // Calls the field as a plain function (the table is not passed); a missing field, or one that is not a
    // function, is skipped silently. Results are discarded.
    void CallField(std::string_view name, std::span<const ScriptValue> args) const;
    template <ScriptArgument... A> void CallField(std::string_view name, A&&... args) const {
        const std::array<ScriptValue, sizeof...(A)> values{MakeScriptValue(std::forward<A>(args))...};
        CallField(name, std::span<const ScriptValue>(values));
    }

private:
    using ScriptRef::ScriptRef;
    // Pushes the field's value; false (nothing pushed) when absent.
    bool PushField(std::string_view name) const;
};

} // namespace lumbera::script
