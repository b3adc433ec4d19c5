#pragma once

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "script/state/ScriptApiRegistry.h"
#include "script/state/ScriptState.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lumbera::script::test {

// An engine whose script folders are three empty folders of a temp directory: "res" (downloaded scripts),
// "pkg" (built-in resources, scripts under "pkg/Lua/") and "search" (the search directory of a started state).
class ScriptFixture : public ::testing::Test {
protected:
    ScriptFixture() { Registry().SetBasePaths(Dir("res"), Dir("pkg")); }

    ScriptApiRegistry& Registry() { return engine.Singleton<ScriptApiRegistry>(); }
    std::string Dir(const std::string& sub) const { return (temp.Path() / sub).string(); }
    void Write(const std::string& relative, const std::string& text) const { temp.Write(relative, text); }

    // A state with the "search" folder added, made the way the host makes it.
    ScriptState& NewState() {
        state = std::make_unique<ScriptState>(engine, Registry().NextGeneration(), Registry().BasePaths());
        state->AddSearchDir(Dir("search"));
        state->Start();
        return *state;
    }

    static ScriptValue Global(ScriptState& s, const char* name) {
        lua_getglobal(s.L(), name);
        ScriptValue v = ToScriptValue(s.L(), -1);
        lua_pop(s.L(), 1);
        return v;
    }
    // Runs code in the fixture's state and reads global `name`.
    ScriptValue Eval(const std::string& code, const char* name = "result") {
        state->RunString(code, "=test");
        return Global(*state, name);
    }

    lumbera::test::TempDir temp;
    Engine engine;
    LogCapture log{engine.GetLog()};
    std::unique_ptr<ScriptState> state;
};

} // namespace lumbera::script::test
