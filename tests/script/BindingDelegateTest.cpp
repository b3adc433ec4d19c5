// Delegates: script functions taken as std::function, called at once or kept and called later from C++.
#include "BindingTestFixture.h"

#include <functional>

namespace lumbera::script::test {
namespace {

class Button : public Object {
    LUMBERA_TYPE(Button, Object)
public:
    using Object::Object;
    std::function<void(const std::string&, Button*)> onClick;
    std::function<int(int)> scorer;
};

// A nil from the script arrives here as an empty fn. Testing it first gives -1 instead of the
// std::bad_function_call that calling an empty std::function throws.
int Apply(std::function<int(int)> fn, int value) { return fn ? fn(value) : -1; }
void SetOnClick(Button& b, std::function<void(const std::string&, Button*)> fn) { b.onClick = std::move(fn); }
void SetScorer(Button& b, std::function<int(int)> fn) { b.scorer = std::move(fn); }

void RegisterButton(lua_State* L) {
    Class<Button>(L, "Button")
        .Static<&Apply>("Apply")
        .Method<&SetOnClick>("SetOnClick")
        .Method<&SetScorer>("SetScorer");
}

class BindingDelegateTest : public BindingTest {
protected:
    void SetUp() override {
        Open(RegisterButton);
        SetGlobal("button", &button);
    }
    // lua_isstring also accepts numbers; other values give an empty string. The text is copied
    // before the pop, since Lua guarantees the pointer only while the value is on the stack.
    std::string GlobalText(const char* name) {
        lua_getglobal(L(), name);
        std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
        lua_pop(L(), 1);
        return s;
    }
    // Built after the fixture's engine and destroyed before its state and engine, so the delegates
    // kept in it are released while the ScriptState object still exists.
    Button button{engine};
};

TEST_F(BindingDelegateTest, ScriptFunctionCalledDuringTheCall) {
    Run(R"(
        assert(Button.Apply(function(x) return x * 2 end, 21) == 42)
        assert(Button.Apply(nil, 1) == -1)
    )");
}

TEST_F(BindingDelegateTest, KeptDelegateCalledLaterFromCpp) {
    Run(R"(
        button:SetOnClick(function(text, sender)
            clicked = text .. (sender == button and " by button" or " by someone else")
        end)
    )");
    ASSERT_TRUE(button.onClick);
    button.onClick("hello", &button);
    EXPECT_EQ(GlobalText("clicked"), "hello by button");
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

// The std::function being called is destroyed by its own script: nothing of it may be touched afterwards.
TEST_F(BindingDelegateTest, DelegateMayReplaceItselfWhileRunning) {
    // The outer function assigns clicked only after it has replaced itself, so "first" shows that
    // its remaining line still ran. The replacement takes effect from the next call, which gives
    // "second".
    Run(R"(
        button:SetOnClick(function(text)
            button:SetOnClick(function() clicked = "second" end)
            clicked = text
        end)
    )");
    button.onClick("first", nullptr);
    EXPECT_EQ(GlobalText("clicked"), "first");
    button.onClick("again", nullptr);
    EXPECT_EQ(GlobalText("clicked"), "second");
}

TEST_F(BindingDelegateTest, ScriptErrorInADelegateThrowsScriptError) {
    Run("button:SetScorer(function(x) if x < 0 then error('negative score') end return x + 1 end)");
    EXPECT_EQ(button.scorer(1), 2);
    try {
        // -1 takes the error branch. error() adds the position "test:1:" from the chunk name and
        // line, and only the start of the message is compared because the traceback depends on the
        // call stack.
        button.scorer(-1);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptError& e) {
        EXPECT_THAT(std::string(e.what()), ::testing::StartsWith("test:1: negative score\nstack traceback:"));
    }
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

TEST_F(BindingDelegateTest, WrongResultTypeThrowsScriptError) {
    Run("button:SetScorer(function(x) return 'many' end)");
    try {
        button.scorer(1);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptError& e) {
        EXPECT_THAT(std::string(e.what()),
                    ::testing::StartsWith("script callback returned string, expected an integer"));
    }
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

// The script error inside the delegate becomes a C++ exception in Apply, and that a Lua error again.
TEST_F(BindingDelegateTest, ScriptErrorInsideABoundCallReachesTheScript) {
    Run(R"(
        local ok, e = pcall(Button.Apply, function() error("inner") end, 1)
        assert(not ok and e:find("^Button.Apply: test:2: inner"), e)
    )");
}

TEST_F(BindingDelegateTest, DelegateOfAClosedStateDoesNothing) {
    Run("button:SetScorer(function(x) return x end)");
    state->Close();
    // With its state closed the delegate returns a zero int rather than throwing; a living state
    // would have returned 5.
    EXPECT_EQ(button.scorer(5), 0);
}

TEST_F(BindingDelegateTest, StateWithoutScriptHostCannotKeepCallbacks) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // lua_cpcall runs the registration protected, so a Lua error in it becomes a status instead of
    // a panic. The comma expression returns 0, the number of Lua results.
    ASSERT_EQ(lua_cpcall(
                  L, [](lua_State* L) { return RegisterButton(L), 0; }, nullptr),
              0);
    ASSERT_EQ(luaL_dostring(L, "Button.Apply(function() end, 1)"), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "[string \"Button.Apply(function() end, 1)\"]:1: Button.Apply: argument 1: "
                                      "this script state cannot keep callbacks");
    lua_close(L);
}

} // namespace
} // namespace lumbera::script::test
