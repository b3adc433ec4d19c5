#pragma once

#include "script/state/ScriptLookup.h"
#include "script/state/ScriptRef.h"
#include "script/state/ScriptValue.h"

#include <lua.hpp>

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumbera {
class Engine;
}

namespace lumbera::script {

// One LuaJIT state with the standard libraries, the native modules, the script file lookup as the searcher of
// `require`, and every registered script API class. Calls into it that end in a script error throw
// ScriptError; the engine hook that made them catches and logs it.
class ScriptState {
public:
    // Throws ScriptError when no Lua state can be made.
    ScriptState(Engine& engine, uint64_t generation, ScriptPaths paths);
    ~ScriptState();
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    uint64_t Generation() const { return generation_; }
    // Null once closed.
    lua_State* L() const { return open_ ? L_ : nullptr; }
    Engine& GetEngine() const { return engine_; }
    // Null once closed; references keep it, and see the state as closed then.
    const std::shared_ptr<StateToken>& Token() const { return token_; }

    // The state a lua_State (or one of its coroutines) belongs to; null for a foreign one.
    static ScriptState* From(lua_State* L);
    // The engine of the state; L must belong to a ScriptState.
    static Engine& EngineOf(lua_State* L);

    const ScriptPaths& Paths() const { return paths_; }
    void AddSearchDir(std::string dir) { paths_.searchDirs.push_back(std::move(dir)); }
    void Start() { started_ = true; }
    bool Started() const { return started_ && open_; }
    bool IsOpen() const { return open_; }

    // A script's os.exit(code): the engine is asked to quit with the code, and no script code of this state
    // runs again. The Lua code running now is stopped even where it catches the error that unwinds it, and
    // every later call into the state does nothing (as after an os.exit inside it). The first code holds.
    // A state made while the engine is quitting is exiting from the start.
    void Exit(int code);
    bool Exiting() const { return exiting_; }

    // Looks the file up, runs it, discards its results. A missing file is logged and gives false; so does a
    // run that a script's os.exit ended (or that is refused after one). A script error throws.
    bool RunFile(std::string_view name);
    // Like RunFile, keeping the chunk's return value when it is a table.
    std::optional<ScriptTable> RunFileForTable(std::string_view name);
    // Runs a chunk of source text (tests, tools); the chunk name is as Lua takes it ("=name" or "@file").
    bool RunString(std::string_view code, std::string_view chunkName = "=(string)");

    // The global function of that name; absent (and, with logIfMissing, one error line) when there is none.
    // Absent, silently, once the state is exiting.
    ScriptFunction GetGlobalFunction(std::string_view name, bool logIfMissing = true);
    // Calls global `name` with args when it is a function; false when it is not.
    bool CallGlobalIfFunction(const char* name, std::span<const ScriptValue> args);

    void FullGC();
    // All references of this state become absent. When a call into the state is still running (a script
    // made the shell close its own state), the Lua state itself goes when this object is destroyed.
    void Close();
    bool InCall() const { return callDepth_ > 0; }

    // The protected call every call into this state goes through: the function and nargs values are on the
    // stack. True with nresults values pushed; false with nothing pushed when the script ended with os.exit.
    // A script error throws ScriptError with the traceback, leaving the stack as it was below the function.
    // nresults must not be LUA_MULTRET.
    bool ProtectedCall(int nargs, int nresults);

    // The same for the hot paths: one call from the host, from its setup to its end. Outside other calls it
    // uses the error handler in slot 1 of the running frame when that slot holds it, as the main thread's does
    // from the state's opening on (kIdleTop); otherwise (inside a call, inside Lua code that host code ran with
    // the raw C API, or after host code cleared the stack) it pushes the handler from the registry. Either way
    // errors reach the right handler, so host code may leave the stack as it likes between calls. The slot is
    // only a saving: a push and a pop per top-level call, which keeps CallField within a tenth of a raw
    // lua_pcall with a handler from the registry (bench_calls). Calls made while one is alive, even while it
    // is being set up (say by a finalizer that one of its allocations ran), count as nested, so a state
    // closed from inside one of them outlives it.
    class HostCall {
    public:
        explicit HostCall(ScriptState& state) : state_(state) {
            // Inside another call slot 1 belongs to some C function: no need to look.
            if (state.callDepth_ != 0 || lua_topointer(state.L_, kHandlerSlot) != state.handler_) {
                lua_rawgeti(state.L_, LUA_REGISTRYINDEX, state.handlerRef_);
                pushed_ = 1;
            }
            ++state.callDepth_;
        }
        ~HostCall() { --state_.callDepth_; }
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

        // Values pushed: 1 for a handler, else 0.
        int Pushed() const { return pushed_; }
        // Runs the call set up above what Pushed() counts: `extra` values the call leaves alone, the function,
        // nargs values. Results and failures are as with ProtectedCall; the pushed and extra values go.
        bool Run(int nargs, int nresults, int extra = 0) {
            assert(nresults >= 0);
            const int below = pushed_ + extra;
            if (state_.exiting_) [[unlikely]] {
                lua_settop(state_.L_, -(nargs + below + 2));
                return false;
            }
            // Relative indices: no lua_gettop on the way in.
            const int status = lua_pcall(state_.L_, nargs, nresults, pushed_ ? -(nargs + below + 1) : kHandlerSlot);
            if (status != 0) [[unlikely]]
                return state_.CallFailed(status, below);
            if (below != 0) {
                if (nresults == 0)
                    lua_settop(state_.L_, -(below + 1));
                else
                    state_.DropBelow(below, nresults);
            }
            return true;
        }

    private:
        ScriptState& state_;
        int pushed_ = 0;
    };

    // The main thread's stack holds the error handler in kHandlerSlot from the state's opening on, so an idle
    // state's stack top is kIdleTop (until host code clears it, which it may).
    static constexpr int kHandlerSlot = 1;
    static constexpr int kIdleTop = 1;

    // Pushes t[key] for the table at idx, running its metamethods in protected mode; throws on script errors.
    // Reads the raw field first, so tables without an __index pay no protected call. Returns the value's type.
    int PushField(int idx, std::string_view key) {
        PushKey(key);
        lua_rawget(L_, idx < 0 && idx > LUA_REGISTRYINDEX ? idx - 1 : idx);
        const int type = lua_type(L_, -1);
        return type != LUA_TNIL ? type : PushFieldThroughMetatable(idx, key);
    }
    // Pushes key as a Lua string. Recent names are kept interned, so the hot paths skip hashing them again.
    void PushKey(std::string_view key) {
        const CachedKey& slot = keys_[KeySlot(key)];
        if (!key.empty() && SameName(slot.name, key))
            lua_rawgeti(L_, LUA_REGISTRYINDEX, slot.ref);
        else
            PushNewKey(key);
    }

private:
    struct CachedKey {
        std::string name;
        int ref = LUA_NOREF;
    };
    static constexpr size_t kKeySlots = 16;

    // The error handler of every protected call: the message with the stack traceback.
    static int ErrorHandler(lua_State* L);
    void Open();
    void ExpireToken();
    bool RunSource(const ScriptSource& source, int nresults);

    // After a failed call: false for os.exit, else throws the script error. Either way the error value and
    // the `below` values go.
    bool CallFailed(int status, int below);
    // After a call: removes the `below` values under its nresults results.
    void DropBelow(int below, int nresults);
    // The raw field at idx was nil (and is on the stack): reads it again through the metatable, if any.
    int PushFieldThroughMetatable(int idx, std::string_view key);
    // A cheap spread over a few characters: a collision only costs a re-intern.
    static size_t KeySlot(std::string_view key) {
        if (key.empty()) return 0;
        const auto at = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(key[i])); };
        return (key.size() * 7 + at(0) + at(key.size() / 2) * 3 + at(key.size() - 1) * 5) % kKeySlots;
    }
    // Field names are short: a plain loop beats a call to memcmp.
    static bool SameName(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    void PushNewKey(std::string_view key);

    Engine& engine_;
    uint64_t generation_;
    ScriptPaths paths_;
    lua_State* L_ = nullptr;
    std::shared_ptr<StateToken> token_;
    int handlerRef_ = LUA_NOREF;
    // The handler function in kHandlerSlot; the registry keeps it and the collector does not move objects,
    // so comparing pointers tells whether the slot still holds it.
    const void* handler_ = nullptr;
    int getFieldRef_ = LUA_NOREF;
    int callDepth_ = 0;
    bool open_ = false;
    bool started_ = false;
    bool exiting_ = false;
    std::array<CachedKey, kKeySlots> keys_;
};

} // namespace lumbera::script
