/*
 * Requires each native module from Lua and runs a short snippet against it, which shows that the
 * module loads and that its functions are there or give the right answer. Every case binds the
 * module to `m` and leaves its outcome in `result`, which Eval reads back.
 */
#include "ScriptFixture.h"

#include <gtest/gtest.h>

namespace lumbera::script::test {
namespace {

class ScriptModulesTest : public ScriptFixture {
protected:
    ScriptModulesTest() { NewState(); }
};

TEST_F(ScriptModulesTest, EveryNativeModuleIsRequirable) {
    struct Case {
        const char* module;
        const char* code; // sets `result` from module `m`
        ScriptValue expected;
    };
    // The "bit" case adds 0xff00 AND 0x0ff0 = 0x0f00 (3840) to 1 XOR 3 = 2, giving 3842.
    const Case cases[] = {
        {"cjson", "result = m.encode(m.decode('{\"a\":[1,2,{\"b\":\"c\"}]}').a)", std::string("[1,2,{\"b\":\"c\"}]")},
        {"cjson", "result = m.decode('{\"n\":3.5}').n", 3.5},
        {"cjson.safe", "local v, err = m.decode('{bad json'); result = v == nil and type(err) == 'string'", true},
        {"cjson.safe", "result = m.decode('[true]')[1]", true},
        {"lpeg", "local digits = m.C(m.R('09')^1); result = m.match(m.P('id=') * digits, 'id=1234;')",
         std::string("1234")},
        {"bit", "result = m.band(0xff00, 0x0ff0) + m.bxor(1, 3)", 0x0f00 + 2.0},
        {"socket.core", "result = type(m.gettime()) == 'number' and type(m.tcp) == 'function'", true},
        {"pb", "result = type(m.encode) == 'function' and m.type('game.Unknown') == nil", true},
    };
    // All cases share one state, so a module named twice is loaded once.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + ": " + c.code);
        EXPECT_EQ(Eval(std::string("local m = require '") + c.module + "'; " + c.code), c.expected);
    }
}

} // namespace
} // namespace lumbera::script::test
