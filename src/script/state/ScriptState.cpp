/*
 * Owns one Lua state from creation to close and runs host code's calls into it as protected calls.
 * The constructor opens the libraries and then runs the registry's script API registrations. A
 * failed call ends in CallFailed, which throws ScriptError, or returns false once exiting_ is set.
 * open_ and exiting_ turn away later requests to run scripts, and callDepth_ decides whether Close
 * may free the Lua state at once or must leave that to the destructor. References outside see the
 * end through the shared token.
 */
#include "script/state/ScriptState.h"

#include "engine/scene/Engine.h"
#include "script/state/NativeModules.h"
#include "script/state/ScriptApiRegistry.h"
#include "script/state/ScriptBaseLib.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptExit.h"
#include "script/state/StackGuard.h"

#include <luajit.h>

#include <cassert>
#include <string>

namespace lumbera::script {
namespace {

// Registry key of the owning ScriptState; only its address matters.
const char kStateKey = 0;

// Longer field names are pushed as they come.
constexpr size_t kMaxCachedKey = 64;

// t[k] with metamethods, run as a protected call.
int GetField(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// A full collection can run Lua finalizers, and they may raise; as a C function it can go through
// ProtectedCall.
int CollectGarbage(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

int OpenLibraries(lua_State* L) {
    luaL_openlibs(L);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    // Has to follow luaL_openlibs, because it replaces entries in the tables opened there and
    // captures the original xpcall.
    OpenBaseOverrides(L);
    OpenNativeModules(L);
    return 0;
}

// Runs one script API registration; a C++ exception from it becomes a Lua error with its message.
int RunRegistration(lua_State* L) {
    const auto& registration = *static_cast<const ScriptApiRegistry::Registration*>(lua_touserdata(L, 1));
    // Clears the pointer argument, so the registration starts with an empty stack.
    lua_settop(L, 0);
    bool failed = false;
    try {
        registration(L);
    } catch (const std::exception& e) {
        lua_settop(L, 0);
        lua_pushstring(L, e.what());
        failed = true;
    }
    // lua_error does not return, so it is raised only after the catch block has ended and the
    // exception object is gone.
    if (failed) return lua_error(L);
    return 0;
}

std::string ErrorText(lua_State* L, int status) {
    if (const char* s = lua_tostring(L, -1)) return s;
    if (status == LUA_ERRMEM) return "not enough memory";
    return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

} // namespace

// The os.exit sentinel passes unchanged so the caller can tell it apart.
int ScriptState::ErrorHandler(lua_State* L) {
    // Any other value becomes text here: a string or number as it is, an object through its
    // __tostring, and the rest by type, such as "(error object is a table value)".
    if (IsQuitSentinel(L, 1)) return 1;
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler out, so the trace starts at the function that was running when
    // the error arose.
    luaL_traceback(L, L, message, 1);
    return 1;
}

ScriptState::ScriptState(Engine& engine, uint64_t generation, ScriptPaths paths)
    : engine_(engine), generation_(generation), paths_(std::move(paths)) {
    L_ = luaL_newstate();
    if (!L_) throw ScriptError("Failed to create script state " + std::to_string(generation) + ": out of memory");
    // Made before Open, because a registration may already take references, and a ScriptRef made
    // without a token is absent.
    token_ = std::make_shared<StateToken>(StateToken{L_, generation_, this});
    open_ = true;
    try {
        Open();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the cleanup happens here.
        // The token goes first: references that outlive the attempt must not release slots in a
        // closed Lua state.
        ExpireToken();
        open_ = false;
        lua_close(L_);
        L_ = nullptr;
        throw;
    }
    // A state made once the engine is quitting (say by a reset that a script asked for before its os.exit)
    // runs no scripts either.
    if (engine_.QuitRequested()) {
        exiting_ = true;
        StopScriptCode(L_);
    }
}

ScriptState::~ScriptState() {
    Close();
    // L_ is still set only if Close ran during a call and left the Lua state to be freed here.
    if (L_) lua_close(L_);
}

void ScriptState::Open() {
    assert(lua_gettop(L_) == 0);
    // Stays at the bottom of the stack for the life of the state, which is why it is pushed before
    // the guard is made.
    lua_pushcfunction(L_, ErrorHandler); // kHandlerSlot
    StackGuard guard(L_);
    // Must be in the registry before the libraries and registrations run, since their C functions
    // find this object through From.
    lua_pushlightuserdata(L_, const_cast<char*>(&kStateKey));
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    handler_ = lua_topointer(L_, kHandlerSlot);
    lua_pushvalue(L_, kHandlerSlot);
    handlerRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pushcfunction(L_, GetField);
    getFieldRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

    lua_pushcfunction(L_, OpenLibraries);
    // Unlike a failed registration below, a failure here leaves the constructor as ScriptError,
    // and no state is made.
    ProtectedCall(0, 0);

    // A registration that fails leaves its classes out; the rest of the script API still works.
    // A copy: a registration may add others, which the next state gets.
    const auto registrations = engine_.Singleton<ScriptApiRegistry>().Registrations();
    for (const auto& [name, registration] : registrations) {
        lua_pushcfunction(L_, RunRegistration);
        lua_pushlightuserdata(L_, const_cast<ScriptApiRegistry::Registration*>(&registration));
        try {
            ProtectedCall(1, 0);
        } catch (const ScriptError& e) {
            engine_.GetLog().Error("Failed to register script API '" + name + "': " + std::string(e.Message()));
        }
    }
}

// Works from any coroutine, since all threads of a Lua state share the registry. A Lua state
// without the key gives null.
ScriptState* ScriptState::From(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kStateKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<ScriptState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

Engine& ScriptState::EngineOf(lua_State* L) {
    ScriptState* state = From(L);
    assert(state && "lua_State does not belong to a ScriptState");
    return state->engine_;
}

bool ScriptState::ProtectedCall(int nargs, int nresults) {
    HostCall call(*this);
    // The handler was pushed last but must lie under the function. With two arguments the stack is
    // f, a, b, handler, and inserting at -4 makes it handler, f, a, b.
    if (call.Pushed()) lua_insert(L_, -(nargs + 2));
    return call.Run(nargs, nresults);
}

void ScriptState::DropBelow(int below, int nresults) {
    // Removes the value just under the results each time, so the results slide down: with one
    // result, index -2 goes.
    for (int i = 0; i < below; ++i) lua_remove(L_, -(nresults + 1));
}

void ScriptState::Exit(int code) {
    // A repeated exit is ignored, so the first exit code stands.
    if (exiting_) return;
    exiting_ = true;
    engine_.RequestQuit(code);
    StopScriptCode(L_);
}

bool ScriptState::CallFailed(int status, int below) {
    // Once exiting, whatever error reached the host is the exit unwinding (C code may have turned the sentinel
    // into another error on the way).
    if (exiting_) {
        lua_settop(L_, -(below + 2));
        return false;
    }
    // Copied before the stack is cut, since the Lua string may be collected once nothing refers to
    // it. The settop then drops the error and the values under it: with below at 1, settop(-3)
    // removes two.
    std::string message = ErrorText(L_, status);
    lua_settop(L_, -(below + 2));
    throw ScriptError(std::move(message));
}

// Pushes the key and keeps its Lua string in the registry for later reads. A different key that
// falls on the same slot replaces the string but reuses the registry reference, so the cache does
// not grow with the number of names.
void ScriptState::PushNewKey(std::string_view key) {
    lua_pushlstring(L_, key.data(), key.size());
    if (key.empty() || key.size() > kMaxCachedKey) return;
    CachedKey& slot = keys_[KeySlot(key)];
    // Storing pops this copy; the key itself stays on top for the caller.
    lua_pushvalue(L_, -1);
    if (slot.ref == LUA_NOREF)
        slot.ref = luaL_ref(L_, LUA_REGISTRYINDEX);
    else
        lua_rawseti(L_, LUA_REGISTRYINDEX, slot.ref);
    slot.name.assign(key);
}

// Entered with the nil of a first read on top, while idx was counted before that push. With the
// table in slot 4 given as -1, the top is now 5, and 5 - 1 finds slot 4. Positive indices and
// pseudo-indices such as LUA_GLOBALSINDEX are used unchanged.
int ScriptState::PushFieldThroughMetatable(int idx, std::string_view key) {
    // With a metatable the read may run __index, which can raise.
    const int table = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L_) + idx : idx;
    // Without a metatable nothing more can be found, and the nil already on top serves as the
    // result.
    if (!lua_getmetatable(L_, table)) return LUA_TNIL;
    // Drops the metatable and the earlier nil, making room for the value of the protected read.
    lua_pop(L_, 2);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, getFieldRef_);
    lua_pushvalue(L_, table);
    PushKey(key);
    if (!ProtectedCall(2, 1)) lua_pushnil(L_); // an __index that called os.exit
    return lua_type(L_, -1);
}

bool ScriptState::RunSource(const ScriptSource& source, int nresults) {
    HostCall call(*this); // loading allocates, and may run finalizers
    if (int status = LoadScript(L_, source); status != 0) {
        std::string message = ErrorText(L_, status);
        // Only the message lies above what HostCall pushed, so both are dropped before throwing.
        lua_settop(L_, -(call.Pushed() + 2));
        throw ScriptError(std::move(message));
    }
    return call.Run(0, nresults);
}

// A script that cannot be found is logged and gives false, while one that fails to load or run
// throws ScriptError.
bool ScriptState::RunFile(std::string_view name) {
    if (!open_ || exiting_) return false;
    std::string whyNot;
    auto source = FindScript(paths_, name, &whyNot);
    if (!source) {
        engine_.GetLog().Error("Failed to run script '" + std::string(name) + "': " + whyNot);
        return false;
    }
    StackGuard guard(L_);
    return RunSource(*source, 0);
}

std::optional<ScriptTable> ScriptState::RunFileForTable(std::string_view name) {
    if (!open_ || exiting_) return std::nullopt;
    std::string whyNot;
    auto source = FindScript(paths_, name, &whyNot);
    if (!source) {
        engine_.GetLog().Error("Failed to run script '" + std::string(name) + "': " + whyNot);
        return std::nullopt;
    }
    StackGuard guard(L_);
    if (!RunSource(*source, 1)) return std::nullopt;
    std::optional<ScriptTable> table;
    // A script that returns something other than a table also gives nullopt, but without a log
    // entry.
    if (lua_istable(L_, -1)) table = ScriptTable::FromStack(L_, -1);
    lua_pop(L_, 1);
    return table;
}

bool ScriptState::RunString(std::string_view code, std::string_view chunkName) {
    if (!open_ || exiting_) return false;
    StackGuard guard(L_);
    // A string_view need not end in a zero byte, which luaL_loadbuffer expects of the chunk name.
    const std::string name(chunkName);
    HostCall call(*this);
    if (int status = luaL_loadbuffer(L_, code.data(), code.size(), name.c_str()); status != 0) {
        std::string message = ErrorText(L_, status);
        lua_settop(L_, -(call.Pushed() + 2));
        throw ScriptError(std::move(message));
    }
    return call.Run(0, 0);
}

ScriptFunction ScriptState::GetGlobalFunction(std::string_view name, bool logIfMissing) {
    if (!open_ || exiting_) return {};
    StackGuard guard(L_);
    // Globals are read through their metatable, so an __index there can run script code and throw.
    PushField(LUA_GLOBALSINDEX, name);
    ScriptFunction function = ScriptFunction::FromStack(L_, -1);
    lua_pop(L_, 1);
    if (function.Absent() && logIfMissing)
        engine_.GetLog().Error("Script function '" + std::string(name) + "' not found");
    return function;
}

bool ScriptState::CallGlobalIfFunction(const char* name, std::span<const ScriptValue> args) {
    if (!open_ || exiting_) return false;
    StackGuard guard(L_);
    // Opened before the lookup, so the function lands directly above the handler and nothing has
    // to be moved.
    HostCall call(*this);
    const int pushed = call.Pushed();
    int type;
    try {
        type = PushField(LUA_GLOBALSINDEX, name);
    } catch (...) {
        // A failed lookup leaves no value, so only the call's own go; the later exits add one for
        // the value found.
        lua_settop(L_, -(pushed + 1));
        throw;
    }
    if (type != LUA_TFUNCTION) {
        lua_settop(L_, -(pushed + 2));
        return false;
    }
    if (!lua_checkstack(L_, static_cast<int>(args.size()) + 2)) {
        lua_settop(L_, -(pushed + 2));
        throw ScriptError(std::string("Failed to call script function '") + name + "': too many arguments");
    }
    for (const ScriptValue& arg : args) PushScriptValue(L_, arg);
    call.Run(static_cast<int>(args.size()), 0);
    // True means the function was found and called, even if os.exit cut the call short.
    return true;
}

void ScriptState::FullGC() {
    if (!open_ || exiting_) return;
    StackGuard guard(L_);
    lua_pushcfunction(L_, CollectGarbage);
    ProtectedCall(0, 0);
}

void ScriptState::ExpireToken() {
    // The references share this token, so clearing its pointer makes them all absent at once; the
    // object itself lives until the last of them goes.
    token_->state = nullptr;
    token_.reset();
}

void ScriptState::Close() {
    if (!open_) return;
    // Cleared before lua_close, whose finalizers may call back into this object: they then find it
    // closed, and a nested Close returns at once.
    open_ = false;
    ExpireToken();
    // Inside a call, the C++ and Lua frames below still use L_, so it is kept for the destructor
    // to free.
    if (callDepth_ == 0) {
        lua_close(L_);
        L_ = nullptr;
    }
}

} // namespace lumbera::script
