#pragma once

#include "script/ScriptLookup.h"
#include "script/ScriptRef.h"
#include "script/ScriptValue.h"

#include <lua.hpp>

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
    // Expires at Close(); references of this state hold it weakly.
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

    // Looks the file up, runs it, discards its results. A missing file is logged and gives false; so does a
    // run that a script's os.exit ended. A script error throws.
    bool RunFile(std::string_view name);
    // Like RunFile, keeping the chunk's return value when it is a table.
    std::optional<ScriptTable> RunFileForTable(std::string_view name);
    // Runs a chunk of source text (tests, tools); the chunk name is as Lua takes it ("=name" or "@file").
    bool RunString(std::string_view code, std::string_view chunkName = "=(string)");

    // The global function of that name; absent (and, with logIfMissing, one error line) when there is none.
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
    // The same for the hot paths, with the error handler pushed first: handler, `extra` values the call leaves
    // alone, the function, its nargs values. Handler and extra values are gone afterwards, as with ProtectedCall.
    void PushErrorHandler() { lua_rawgeti(L_, LUA_REGISTRYINDEX, tracebackRef_); }
    bool CallWithHandler(int nargs, int nresults, int extra = 0);
    // Pushes t[key] for the table at idx, running its metamethods in protected mode; throws on script errors.
    // Reads the raw field first, so tables without an __index pay no protected call.
    // Returns the value's type.
    int PushField(int idx, std::string_view key);

private:
    void Open();
    bool RunSource(const ScriptSource& source, int nresults);

    Engine& engine_;
    uint64_t generation_;
    ScriptPaths paths_;
    lua_State* L_ = nullptr;
    std::shared_ptr<StateToken> token_;
    int tracebackRef_ = LUA_NOREF;
    int getFieldRef_ = LUA_NOREF;
    int callDepth_ = 0;
    bool open_ = false;
    bool started_ = false;
};

} // namespace lumbera::script
