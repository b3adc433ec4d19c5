#pragma once

#include "script/ScriptValue.h"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace lumbera::script {

class ScriptState;

// The life of one script state as references see it: alive while its ScriptState holds it, expired once the
// state is closed.
struct StateToken {
    lua_State* L = nullptr;
    uint64_t generation = 0;
    ScriptState* state = nullptr;
};

namespace detail {
// One Lua registry reference; the last copy to go releases it, if its state still lives.
class RegistryRef {
public:
    RegistryRef(const std::shared_ptr<StateToken>& token, int ref) : token_(token), raw_(token.get()), ref_(ref) {}
    ~RegistryRef();
    RegistryRef(const RegistryRef&) = delete;
    RegistryRef& operator=(const RegistryRef&) = delete;

    // Null once the state is closed. Main-thread only, so "not expired" stays true while the caller uses it.
    StateToken* Live() const { return token_.expired() ? nullptr : raw_; }
    int Ref() const { return ref_; }

private:
    std::weak_ptr<StateToken> token_;
    StateToken* raw_;
    int ref_;
};
} // namespace detail

// Shared part of ScriptTable and ScriptFunction: a reference stamped with its state. Copies share the reference.
class ScriptRef {
public:
    // Missing, or its state has been closed.
    bool Absent() const { return !ref_ || !ref_->Live(); }
    explicit operator bool() const { return !Absent(); }
    // The generation of the state the reference belongs to; 0 when absent.
    uint64_t Generation() const;
    // Pushes the referenced value, or nil when absent or when L belongs to another state.
    void Push(lua_State* L) const;
    void Reset() { ref_.reset(); }

protected:
    ScriptRef() = default;
    // Takes the value at idx (which must belong to a live ScriptState) into the registry.
    ScriptRef(lua_State* L, int idx);
    StateToken* Live() const { return ref_ ? ref_->Live() : nullptr; }
    int RefId() const { return ref_->Ref(); }

private:
    std::shared_ptr<const detail::RegistryRef> ref_;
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
