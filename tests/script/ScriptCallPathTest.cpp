#include "ScriptFixture.h"

#include "script/state/ScriptError.h"
#include "script/state/ScriptRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumbera::script::test {
namespace {

using testing::HasSubstr;

constexpr const char* kNested = "M = {}\n"
                                "function M.Fail(x)\n"
                                "  error('nested ' .. tostring(x))\n"
                                "end\n"
                                "function Fail(x) M.Fail(x) end\n"
                                "function Outer()\n"
                                "  Host(7)\n"
                                "  return 'outer went on'\n"
                                "end\n";

// A state whose global Host(...) runs `hook`, a C++ function that calls back into the state the way engine code
// does. Script errors it lets through are kept in `caught` (or, with rethrow, raised again as Lua errors).
class ScriptCallPathTest : public ScriptFixture {
protected:
    ScriptCallPathTest() {
        NewState();
        lua_pushlightuserdata(L(), this);
        lua_pushcclosure(L(), &ScriptCallPathTest::Host, 1);
        lua_setglobal(L(), "Host");
        Write("res/Nested.lua", kNested);
        state->RunFile("Nested");
    }
    lua_State* L() const { return state->L(); }
    ScriptTable GlobalTable(const char* name) {
        lua_getglobal(L(), name);
        ScriptTable table = ScriptTable::FromStack(L(), -1);
        lua_pop(L(), 1);
        return table;
    }
    std::string Caught() const { return caught.empty() ? "(nothing caught)" : caught.front(); }

    std::function<int(lua_State*)> hook;
    std::vector<std::string> caught;
    bool rethrow = false;

private:
    static int Host(lua_State* L) {
        auto& self = *static_cast<ScriptCallPathTest*>(lua_touserdata(L, lua_upvalueindex(1)));
        std::string error;
        try {
            return self.hook(L);
        } catch (const ScriptError& e) {
            if (!self.rethrow) {
                self.caught.push_back(e.what());
                return 0;
            }
            error = e.what();
        }
        lua_pushlstring(L, error.data(), error.size());
        return lua_error(L);
    }
};

std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

// Script → C++ → script: the inner call runs while the outer one is still on the main thread's stack, so it
// cannot use the handler slot of top-level calls, and its error must still name the script's own line.
TEST_F(ScriptCallPathTest, NestedCallErrorsNameTheirFileAndLine) {
    struct Case {
        const char* name;
        std::function<void(ScriptState&)> call;
        const char* expected;
    };
    const Case cases[] = {
        {"function", [](ScriptState& s) { s.GetGlobalFunction("Fail").Call(7); }, "Nested.lua:3: nested 7"},
        {"result", [](ScriptState& s) { s.GetGlobalFunction("Fail").CallForResult("x"); }, "Nested.lua:3: nested x"},
        {"field",
         [](ScriptState& s) {
             lua_getglobal(s.L(), "M");
             ScriptTable m = ScriptTable::FromStack(s.L(), -1);
             lua_pop(s.L(), 1);
             m.CallField("Fail", true);
         },
         "Nested.lua:3: nested true"},
        {"global", [](ScriptState& s) { s.CallGlobalIfFunction("Fail", {}); }, "Nested.lua:3: nested nil"},
        {"chunk", [](ScriptState& s) { s.RunString("\nlocal t = nil\nreturn t.x", "=inner"); }, "inner:3: attempt"},
    };
    ScriptFunction outer = state->GetGlobalFunction("Outer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caught.clear();
        hook = [&](lua_State*) {
            c.call(*state);
            return 0;
        };
        rethrow = false;
        EXPECT_EQ(outer.CallForResult(), ScriptValue(std::string("outer went on")));
        ASSERT_EQ(caught.size(), 1u);
        EXPECT_THAT(Caught(), HasSubstr(c.expected));
        // The traceback goes on through the C++ frame into the outer script.
        EXPECT_THAT(Caught(), HasSubstr("\nstack traceback:\n"));
        EXPECT_THAT(Caught(), HasSubstr("Nested.lua:7: in function"));
        EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);

        // Let through, the inner error is what the outer call reports.
        rethrow = true;
        ScriptError outerError("");
        try {
            outer.Call();
            ADD_FAILURE() << "no exception";
        } catch (const ScriptError& e) {
            outerError = e;
        }
        EXPECT_THAT(std::string(outerError.Message()), HasSubstr(c.expected));
        EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
    }
    EXPECT_EQ(log.Entries().size(), 0u);
}

// Many round trips script → C++ → script, some two levels deep, some from a coroutine, some growing the main
// thread's stack, and a C function that clears its own frame: afterwards the stack is balanced and top-level
// errors still carry their line and traceback.
TEST_F(ScriptCallPathTest, ManyRoundTripsLeaveTheStackBalanced) {
    state->RunString("function Square(i)\n"
                     "  if i % 10 == 0 then return Host(-i) end\n" // two levels: Host → Square → Host → Leaf
                     "  return i * i\n"
                     "end\n"
                     "function Leaf(i) return i * i end\n"
                     "function Loop(n)\n"
                     "  local sum = 0\n"
                     "  for i = 1, n do sum = sum + Host(i) end\n"
                     "  sum = sum + coroutine.wrap(function() return Host(n + 1) end)()\n"
                     "  return sum\n"
                     "end\n",
                     "=loop");
    ScriptFunction square = state->GetGlobalFunction("Square");
    ScriptFunction leaf = state->GetGlobalFunction("Leaf");
    hook = [&](lua_State* L) {
        const double i = lua_tonumber(L, 1);
        lua_settop(L, 0); // its own frame only
        if (i > 0 && static_cast<int>(i) % 100 == 0) {
            // Room for many values: the main thread's stack is reallocated under the running calls.
            lua_State* main = state->L();
            const int top = lua_gettop(main);
            EXPECT_TRUE(lua_checkstack(main, 5000));
            for (int k = 0; k < 5000; ++k) lua_pushinteger(main, k);
            lua_settop(main, top);
        }
        const ScriptValue result = i < 0 ? leaf.CallForResult(-i) : square.CallForResult(i);
        lua_pushnumber(L, std::get<double>(result));
        return 1;
    };
    constexpr int kRounds = 1000;
    double expected = 0;
    for (int i = 1; i <= kRounds + 1; ++i) expected += static_cast<double>(i) * i;

    EXPECT_EQ(state->GetGlobalFunction("Loop").CallForResult(kRounds), ScriptValue(expected));
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
    EXPECT_FALSE(state->InCall());

    const std::string topLevel = ErrorOf([&] { GlobalTable("M").CallField("Fail", 1); });
    EXPECT_THAT(topLevel, HasSubstr("Nested.lua:3: nested 1\nstack traceback:\n"));
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

// Host code may run Lua code with the raw C API, and may leave the main thread's stack as it likes between
// calls (cleared, or holding values of its own): calls made from inside that code, or after, still report
// their errors with file, line and traceback.
TEST_F(ScriptCallPathTest, CallsWorkWhateverHostCodeDidToTheStack) {
    hook = [&](lua_State*) {
        state->GetGlobalFunction("Fail").Call(3);
        return 0;
    };
    lua_getglobal(L(), "Outer");
    ASSERT_EQ(lua_pcall(L(), 0, 1, 0), 0) << lua_tostring(L(), -1);
    lua_pop(L(), 1);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_THAT(Caught(), HasSubstr("Nested.lua:3: nested 3\nstack traceback:\n"));
    EXPECT_THAT(Caught(), HasSubstr("Nested.lua:7: in function"));
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);

    lua_settop(L(), 0);
    EXPECT_THAT(ErrorOf([&] { GlobalTable("M").CallField("Fail", 1); }),
                HasSubstr("Nested.lua:3: nested 1\nstack traceback:\n"));
    EXPECT_EQ(lua_gettop(L()), 0);
    lua_pushinteger(L(), 5);
    lua_pushliteral(L(), "held by the host");
    EXPECT_THAT(ErrorOf([&] { state->GetGlobalFunction("Fail").Call(2); }),
                HasSubstr("Nested.lua:3: nested 2\nstack traceback:\n"));
    EXPECT_EQ(state->GetGlobalFunction("Outer").CallForResult(), ScriptValue(std::string("outer went on")));
    EXPECT_EQ(lua_gettop(L()), 2);
    EXPECT_STREQ(lua_tostring(L(), 1), "5");
    EXPECT_STREQ(lua_tostring(L(), 2), "held by the host");
}

// Field names are kept interned in a small cache: more names than it holds, names that are prefixes of others,
// the empty name and a long name must each still reach their own field, before and after a full collection.
TEST_F(ScriptCallPathTest, CallFieldReachesEachFieldWhateverItsName) {
    std::vector<std::string> names{"", std::string(100, 'n'), "a", "b", "ab", "ba", "OnEvent", "OnEvenT"};
    for (int i = 0; i < 40; ++i) {
        names.push_back("F" + std::to_string(i));
        names.push_back(std::string(i + 1, 'x')); // each a prefix of the next
    }
    std::string source = "T = {}\n";
    for (const std::string& name : names) source += "T['" + name + "'] = function(x) last = '" + name + "' .. x end\n";
    state->RunString(source, "=fields");
    ScriptTable table = GlobalTable("T");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const std::string& name : names) {
            table.CallField(name, "!");
            EXPECT_EQ(Global(*state, "last"), ScriptValue(name + "!"));
            EXPECT_EQ(table.GetFunction(name).Absent(), false);
        }
        state->FullGC();
    }
    table.CallField("missing", "!");
    EXPECT_EQ(Global(*state, "last"), ScriptValue(names.back() + "!"));
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

} // namespace
} // namespace lumbera::script::test
