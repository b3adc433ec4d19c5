#pragma once

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"
#include "script/state/ScriptApiRegistry.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lumbera::script::test {

// An engine and a real script state whose registrations include the test's own (run protected, as the host
// runs every registration). Run() fails the test on a script error; ErrorOf() returns the message.
class BindingTest : public ::testing::Test {
protected:
    void Open(ScriptApiRegistry::Registration registration) {
        engine.Singleton<ScriptApiRegistry>().Add("binding test", std::move(registration));
        state = std::make_unique<ScriptState>(engine, 1, ScriptPaths{});
        ASSERT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
    }
    lua_State* L() const { return state->L(); }
    // Runs more registrations later, protected like the first.
    void Register(void (*registration)(lua_State*)) {
        lua_pushcfunction(L(), [](lua_State* L) {
            auto fn = reinterpret_cast<void (*)(lua_State*)>(lua_touserdata(L, 1));
            lua_settop(L, 0);
            fn(L);
            return 0;
        });
        lua_pushlightuserdata(L(), reinterpret_cast<void*>(registration));
        state->ProtectedCall(1, 0);
    }

    void Run(const std::string& code) {
        try {
            state->RunString(code, "=test");
        } catch (const ScriptError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop) << "after: " << code;
    }
    // The error a chunk ends with, without its traceback; empty when it runs cleanly.
    std::string ErrorOf(const std::string& code) {
        std::string message;
        try {
            state->RunString(code, "=test");
        } catch (const ScriptError& e) {
            message = e.what();
            message = message.substr(0, message.find("\nstack traceback:"));
        }
        EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop) << "after: " << code;
        return message;
    }
    // tostring() of a Lua expression.
    std::string Eval(const std::string& expression) {
        Run("result = tostring(" + expression + ")");
        lua_getglobal(L(), "result");
        std::string value = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "(no result)";
        lua_pop(L(), 1);
        return value;
    }
    void SetGlobal(const char* name, Object* object) {
        PushObject(L(), object);
        lua_setglobal(L(), name);
    }

    Engine engine;
    LogCapture log{engine.GetLog()};
    std::unique_ptr<ScriptState> state;
};

} // namespace lumbera::script::test
