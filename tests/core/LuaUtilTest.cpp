/*
 * Checks how LuaUtil::CallLuaFunction calls a function held in a field of a script table. SetUp
 * opens a script host, defines a table t whose function f records its arguments in globals, and
 * keeps a C++ handle to t; the tests call through that handle and read the globals back.
 */
#include "core/LuaUtil.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptHost.h"
#include "script/state/ScriptState.h"
#include "support/CoreFixture.h"

#include <cmath>

using namespace lumbera;
using lumbera::test::CoreFixture;

namespace {

class LuaUtilTest : public CoreFixture {
protected:
    void SetUp() override {
        host = engine.CreateObject("ScriptHost")->AddComponent<script::ScriptHost>();
        engine.ComponentSingletonSlot<script::ScriptHost>() = Ref<script::ScriptHost>(host);
        Lua(R"(
            t = { n = 5, sub = {} }
            function t.f(...) local s = {} for i = 1, select("#", ...) do s[i] = tostring((select(i, ...))) end args = table.concat(s, ","); count = select("#", ...) end
            function t.bad() error("boom") end
        )");
        lua_State* L = State()->L();
        lua_getglobal(L, "t");
        // The handle is made while t is still on the stack, so this has to come before the pop.
        table = script::ScriptTable::FromStack(L, -1);
        lua_pop(L, 1);
    }
    script::ScriptHost* host = nullptr;
    script::ScriptTable table;
};

TEST_F(LuaUtilTest, CallsFieldAsPlainFunctionWithArgsInOrder) {
    LuaUtil::CallLuaFunction(table, "f", {1.5, std::string("x"), true});
    EXPECT_EQ(Global("args"), "1.5,x,true");
    // Three, not four: the table itself is not passed as a first argument, as a method call with a
    // colon would do.
    EXPECT_EQ(Global("count"), "3");
}

TEST_F(LuaUtilTest, FieldsThatAreNotFunctionsAreSkipped) {
    for (const char* name : {"n", "sub", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(LuaUtil::CallLuaFunction(table, name, {1.0}));
    }
    // Only f sets count, so an unset global shows that f did not run.
    EXPECT_EQ(Global("count"), std::nullopt);
}

TEST_F(LuaUtilTest, ScriptErrorReachesCaller) {
    EXPECT_THROW(LuaUtil::CallLuaFunction(table, "bad"), script::ScriptError);
}

TEST_F(LuaUtilTest, TableOfClosedStateDoesNothing) {
    host->CloseState();
    // A new state is opened, so the old handle is tried while a state is running that is not its
    // own.
    host->CreateState();
    EXPECT_TRUE(table.Absent());
    EXPECT_NO_THROW(LuaUtil::CallLuaFunction(table, "f", {1.0}));
    EXPECT_NO_THROW(LuaUtil::CallLuaFunction(script::ScriptTable{}, "f"));
}

} // namespace
