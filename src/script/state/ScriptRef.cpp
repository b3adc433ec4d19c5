/*
 * Keeps Lua functions and tables reachable from C++ through registry slots, and reads and calls
 * them from there. Before entering Lua, the methods ask Live() for the token, whose state pointer
 * becomes null when the state closes, so an absent reference ends the operation early. Calls set
 * up a HostCall, push the function and its arguments above what it pushed, and then Run it.
 * Failures throw ScriptError, so each path has to drop its own stack values before the exception
 * leaves.
 */
#include "script/state/ScriptRef.h"

#include "script/state/ScriptError.h"
#include "script/state/ScriptState.h"
#include "script/state/StackGuard.h"

namespace lumbera::script {
namespace {

// Pushes the arguments above the function. Up to kMaxArgsWithoutCheck values (plus handler, table and
// function) fit in the LUA_MINSTACK slots the C API guarantees; longer lists ask for room first. On failure
// the `pushed` values the call had set up are dropped. Inlined: a call of its own shows in the call figures.
constexpr size_t kMaxArgsWithoutCheck = 16;

[[noreturn]] void TooManyArgs(lua_State* L, size_t count, int pushed) {
    // settop(-(n + 1)) removes n values: with pushed at 2, settop(-3) drops the top two.
    lua_settop(L, -(pushed + 1));
    throw ScriptError("Failed to call script function: too many arguments (" + std::to_string(count) + ")");
}

[[gnu::always_inline]] inline void PushArgs(lua_State* L, std::span<const ScriptValue> args, int pushed) {
    if (args.size() > kMaxArgsWithoutCheck && !lua_checkstack(L, static_cast<int>(args.size()))) [[unlikely]]
        TooManyArgs(L, args.size(), pushed);
    for (const ScriptValue& arg : args) {
        if (const double* number = std::get_if<double>(&arg))
            lua_pushnumber(L, *number);
        else
            PushScriptValue(L, arg);
    }
}

} // namespace

detail::RegistryRef::~RegistryRef() {
    // Once the state is closed its registry is no longer ours to touch, and token_->L may point to
    // a freed lua_State.
    if (token_->state) luaL_unref(token_->L, LUA_REGISTRYINDEX, ref_);
}

ScriptRef::ScriptRef(lua_State* L, int idx) {
    ScriptState* state = ScriptState::From(L);
    // A closed state whose call is still running has given up its token, so a reference taken then
    // stays absent.
    if (!state || !state->Token()) return;
    // luaL_ref pops the value it stores, so it gets a copy and the caller's stack stays as it was.
    lua_pushvalue(L, idx);
    id_ = luaL_ref(L, LUA_REGISTRYINDEX);
    owner_ = std::make_shared<const detail::RegistryRef>(state->Token(), id_);
    // A raw pointer suffices, because owner_ holds a shared pointer to the same token.
    token_ = state->Token().get();
}

uint64_t ScriptRef::Generation() const {
    StateToken* token = Live();
    return token ? token->generation : 0;
}

void ScriptRef::Push(lua_State* L) const {
    StateToken* token = Live();
    // A coroutine of the same state shares its registry; another state's would read a foreign slot.
    if (token && ScriptState::From(L) == token->state)
        lua_rawgeti(L, LUA_REGISTRYINDEX, RefId());
    else
        lua_pushnil(L);
}

const void* ScriptRef::Address() const {
    StateToken* token = Live();
    if (!token) return nullptr;
    lua_rawgeti(token->L, LUA_REGISTRYINDEX, RefId());
    const void* address = lua_topointer(token->L, -1);
    lua_pop(token->L, 1);
    return address;
}

ScriptFunction ScriptFunction::FromStack(lua_State* L, int idx) {
    return lua_isfunction(L, idx) ? ScriptFunction(L, idx) : ScriptFunction();
}

bool ScriptFunction::Invoke(StateToken& token, std::span<const ScriptValue> args, int nresults) const {
    ScriptState::HostCall call(*token.state);
    lua_rawgeti(token.L, LUA_REGISTRYINDEX, RefId());
    // On failure the function has to go as well as what HostCall pushed, hence the + 1.
    PushArgs(token.L, args, call.Pushed() + 1);
    return call.Run(static_cast<int>(args.size()), nresults);
}

void ScriptFunction::Call(std::span<const ScriptValue> args) const {
    StateToken* token = Live();
    if (!token) return;
    StackGuard guard(token->L);
    // The result can be ignored: false means the scripts are exiting, and no results were asked
    // for.
    Invoke(*token, args, 0);
}

ScriptValue ScriptFunction::CallForResult(std::span<const ScriptValue> args) const {
    StateToken* token = Live();
    if (!token) return {};
    lua_State* L = token->L;
    StackGuard guard(L);
    // False means the call was cut short by os.exit; the stack then holds no result, so there is
    // nothing to pop.
    if (!Invoke(*token, args, 1)) return {};
    ScriptValue result = ToScriptValue(L, -1);
    lua_pop(L, 1);
    return result;
}

ScriptTable ScriptFunction::CallForTable(std::span<const ScriptValue> args) const {
    StateToken* token = Live();
    if (!token) return {};
    lua_State* L = token->L;
    StackGuard guard(L);
    if (!Invoke(*token, args, 1)) return {};
    // Taken into the registry before the pop, since until then the stack may be all that keeps a
    // newly made table from the collector.
    ScriptTable result = ScriptTable::FromStack(L, -1);
    lua_pop(L, 1);
    return result;
}

ScriptTable ScriptTable::FromStack(lua_State* L, int idx) {
    return lua_istable(L, idx) ? ScriptTable(L, idx) : ScriptTable();
}

bool ScriptTable::PushField(std::string_view name) const {
    StateToken* token = Live();
    if (!token) return false;
    lua_State* L = token->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, RefId());
    // An __index metamethod may raise, which arrives here as ScriptError with the table still on
    // the stack.
    try {
        token->state->PushField(-1, name);
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
    lua_replace(L, -2); // the value takes the table's slot
    return true;
}

ScriptValue ScriptTable::Get(std::string_view name) const {
    StateToken* token = Live();
    if (!token) return {};
    StackGuard guard(token->L);
    if (!PushField(name)) return {};
    ScriptValue value = ToScriptValue(token->L, -1);
    lua_pop(token->L, 1);
    return value;
}

ScriptFunction ScriptTable::GetFunction(std::string_view name) const {
    StateToken* token = Live();
    if (!token) return {};
    StackGuard guard(token->L);
    if (!PushField(name)) return {};
    ScriptFunction function = ScriptFunction::FromStack(token->L, -1);
    lua_pop(token->L, 1);
    return function;
}

void ScriptTable::CallField(std::string_view name, std::span<const ScriptValue> args) const {
    StateToken* token = Live();
    if (!token) return;
    lua_State* L = token->L;
    StackGuard guard(L);
    ScriptState& state = *token->state;
    // (handler,) table, field: the table stays under the function so no value has to move.
    ScriptState::HostCall call(state);
    const int pushed = call.Pushed();
    lua_rawgeti(L, LUA_REGISTRYINDEX, RefId());
    int type;
    try {
        type = state.PushField(-1, name);
    } catch (...) {
        // The failed read left no value, so only the table and the call's own values go: with
        // pushed at 1, settop(-3) drops two.
        lua_settop(L, -(pushed + 2));
        throw;
    }
    if (type != LUA_TFUNCTION) {
        // Here the field's value is on the stack too: with pushed at 1, settop(-4) drops the
        // value, the table and the handler.
        lua_settop(L, -(pushed + 3));
        return;
    }
    PushArgs(L, args, pushed + 2);
    // The final 1 counts the table that lies under the function and has to be removed along with
    // the call.
    call.Run(static_cast<int>(args.size()), 0, 1);
}

} // namespace lumbera::script
