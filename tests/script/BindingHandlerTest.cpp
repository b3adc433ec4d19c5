// Handler types: script functions combined into handler values, kept by C++ and called from there.
#include "BindingTestFixture.h"

namespace lumbera::script::test {
namespace {

// A dialog that keeps the handlers scripts give it.
struct Dialog {
    Handler<void()> sure;
    Handler<void(bool)> toggled;
    Handler<int(int)> scorer;
};

Dialog* g_dialog = nullptr; // the fixture's, for the free functions below

void SetSure(Handler<void()> h) { g_dialog->sure = std::move(h); }
void SetToggled(Handler<void(bool)> h) { g_dialog->toggled = std::move(h); }
void SetDialogScorer(Handler<int(int)> h) { g_dialog->scorer = std::move(h); }
Handler<void()> GetSure() { return g_dialog->sure; }
size_t SureCount(Handler<void()> h) { return h.Size(); }

struct DialogApi {};

void RegisterDialog(lua_State* L) {
    HandlerType<void()>(L, "Dialog_OnSure");
    HandlerType<void()>(L, "Dialog_OnClose");
    HandlerType<void(bool)>(L, "Dialog_OnToggle");
    HandlerType<int(int)>(L, "Dialog_Scorer");
    Class<DialogApi>(L, "Dialog")
        .Static<&SetSure>("SetSure")
        .Static<&SetToggled>("SetToggled")
        .Static<&SetDialogScorer>("SetScorer")
        .Static<&GetSure>("GetSure")
        .Static<&SureCount>("Count");
}

class BindingHandlerTest : public BindingTest {
protected:
    void SetUp() override {
        g_dialog = &dialog;
        Open(RegisterDialog);
        Run(R"(
            calls = ""
            function a() calls = calls .. "a" end
            function b() calls = calls .. "b" end
            function c() calls = calls .. "c" end
        )");
    }
    void TearDown() override { g_dialog = nullptr; }
    // Sets the handler from a script expression, runs it, and gives the calls it made.
    std::string CallsOf(const std::string& expression) {
        Run("calls = '' Dialog.SetSure(" + expression + ")");
        dialog.sure();
        return Eval("calls");
    }

    Dialog dialog;
};

TEST_F(BindingHandlerTest, CombinedHandlersRunTheirFunctionsInOrder) {
    struct Case {
        const char* expression;
        const char* calls;
    };
    const Case cases[] = {
        {"Dialog_OnSure(a)", "a"},
        {"a", "a"}, // a plain function, as if constructed
        {"nil", ""},
        {"Dialog_OnSure(a) + Dialog_OnSure(b)", "ab"},
        {"Dialog_OnSure(a) + b", "ab"},
        {"a + Dialog_OnSure(b)", "ab"},
        {"nil + Dialog_OnSure(b)", "b"},
        {"Dialog_OnSure(a) + nil", "a"},
        {"Dialog_OnSure(a) + a", "aa"}, // the same function twice runs twice
        {"Dialog_OnSure(a) + b + c", "abc"},
        {"Dialog_OnSure(a) + b + c - b", "ac"},
        {"Dialog_OnSure(a) + b + a - a", "ab"}, // the last occurrence goes
        {"Dialog_OnSure(a) + b + a + b - (Dialog_OnSure(a) + b)", "ab"},
        {"Dialog_OnSure(a) + b + c - (Dialog_OnSure(a) + c)", "abc"}, // not a run of the left side: unchanged
        {"Dialog_OnSure(a) + b - c", "ab"},
        {"Dialog_OnSure(a) - a", ""},
        {"Dialog_OnSure(a) - nil", "a"},
        {"a - Dialog_OnSure(a)", ""},
        {"nil - Dialog_OnSure(a)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CallsOf(c.expression), c.calls) << c.expression;
}

TEST_F(BindingHandlerTest, ValuesAreNeverChangedInPlace) {
    Run(R"(
        local one = Dialog_OnSure(a)
        local two = one + b
        assert(Dialog.Count(one) == 1 and Dialog.Count(two) == 2)
        assert((two - b) ~= two and Dialog.Count(two) == 2)
        assert(Dialog_OnSure(a) - a == nil)
        local ok, e = pcall(function() one[2] = b end)
        assert(not ok and e:find("a Dialog_OnSure handler cannot be changed"), e)
    )");
}

TEST_F(BindingHandlerTest, WrongOperandsAndArgumentsAreErrorsNamingTheTypes) {
    EXPECT_EQ(ErrorOf("Dialog_OnSure(nil)"), "test:1: Dialog_OnSure: argument 1 must be a function, got nil");
    EXPECT_EQ(ErrorOf("local h = Dialog_OnSure(a) + 5"), "test:1: cannot add number to a Dialog_OnSure handler");
    EXPECT_EQ(ErrorOf("local h = Dialog_OnSure(a) + Dialog_OnClose(b)"),
              "test:1: cannot add a Dialog_OnClose handler to a Dialog_OnSure handler");
    EXPECT_EQ(ErrorOf("local h = Dialog_OnSure(a) - Dialog_OnClose(a)"),
              "test:1: cannot remove a Dialog_OnClose handler from a Dialog_OnSure handler");
    EXPECT_EQ(ErrorOf("Dialog.SetSure(Dialog_OnToggle(a))"),
              "test:1: Dialog.SetSure: argument 1 must be a Dialog_OnSure handler, a function or nil, got table");
    EXPECT_EQ(ErrorOf("Dialog.SetSure(1)"),
              "test:1: Dialog.SetSure: argument 1 must be a Dialog_OnSure handler, a function or nil, got number 1");
}

// Types of one signature are distinct in scripts but either serves a parameter of that signature.
TEST_F(BindingHandlerTest, AnotherTypeOfTheSameSignatureIsAccepted) {
    EXPECT_EQ(CallsOf("Dialog_OnClose(c) + a"), "ca");
}

TEST_F(BindingHandlerTest, ArgumentsAndResultsCross) {
    Run(R"(
        Dialog.SetToggled(Dialog_OnToggle(function(on) calls = calls .. tostring(on) end)
                          + function(on) calls = calls .. (on and "+" or "-") end)
        Dialog.SetScorer(Dialog_Scorer(function(x) return x + 1 end) + function(x) return x * 10 end)
    )");
    Run("calls = ''");
    dialog.toggled(true);
    dialog.toggled(false);
    EXPECT_EQ(Eval("calls"), "true+false-");
    EXPECT_EQ(dialog.scorer(4), 40); // the last function's result
    EXPECT_EQ(Handler<int(int)>()(4), 0);
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

// A handler C++ keeps goes back to scripts with its type and functions, so they can add to it.
TEST_F(BindingHandlerTest, KeptHandlerReturnsToScripts) {
    Run(R"(
        Dialog.SetSure(Dialog_OnClose(a))
        Dialog.SetSure(Dialog.GetSure() + b)
        local ok, e = pcall(function() return Dialog.GetSure() + Dialog_OnSure(c) end)
        assert(not ok and e:find("cannot add a Dialog_OnSure handler to a Dialog_OnClose handler"), e)
        calls = ""
    )");
    dialog.sure();
    EXPECT_EQ(Eval("calls"), "ab");
    Run("Dialog.SetSure(a)  Dialog.SetSure(Dialog.GetSure() + b)  assert(Dialog.Count(Dialog.GetSure()) == 2)");
    Run("Dialog.SetSure(nil)  assert(Dialog.GetSure() == nil)");
}

// An error stops the call as it stops a delegate: ScriptError to the caller, the later functions skipped.
TEST_F(BindingHandlerTest, ScriptErrorStopsTheRestAndThrows) {
    Run("Dialog.SetSure(Dialog_OnSure(a) + function() error('boom') end + c)");
    try {
        dialog.sure();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptError& e) {
        EXPECT_THAT(std::string(e.what()), ::testing::StartsWith("test:1: boom\nstack traceback:"));
    }
    EXPECT_EQ(Eval("calls"), "a");
    EXPECT_EQ(lua_gettop(L()), ScriptState::kIdleTop);
}

// A function may replace the handler being run; the run goes on with the functions it started with.
TEST_F(BindingHandlerTest, FunctionMayReplaceTheRunningHandler) {
    Run("Dialog.SetSure(Dialog_OnSure(function() Dialog.SetSure(c) calls = calls .. 'x' end) + b)");
    dialog.sure();
    EXPECT_EQ(Eval("calls"), "xb");
    dialog.sure();
    EXPECT_EQ(Eval("calls"), "xbc");
}

TEST_F(BindingHandlerTest, HandlerOfAClosedStateDoesNothing) {
    Run("Dialog.SetSure(Dialog_OnSure(a) + b)  Dialog.SetScorer(function(x) return x end)");
    state->Close();
    dialog.sure();
    EXPECT_EQ(dialog.scorer(5), 0);
}

TEST_F(BindingHandlerTest, HandlerAfterTheScriptEndedTheProgramRunsNothingMore) {
    Run("Dialog.SetSure(Dialog_OnSure(a) + function() os.exit(3) end + c)");
    dialog.sure();
    EXPECT_TRUE(state->Exiting());
    dialog.sure();
    lua_getglobal(L(), "calls");
    EXPECT_STREQ(lua_tostring(L(), -1), "a");
    lua_pop(L(), 1);
}

TEST(BindingHandler, StateWithoutScriptHostCannotKeepHandlers) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    ASSERT_EQ(lua_cpcall(
                  L, [](lua_State* L) { return RegisterDialog(L), 0; }, nullptr),
              0);
    ASSERT_EQ(luaL_dostring(L, "Dialog.SetSure(Dialog_OnSure(print))"), 1);
    EXPECT_THAT(lua_tostring(L, -1), ::testing::EndsWith("Dialog.SetSure: argument 1: this script state cannot keep "
                                                         "callbacks"));
    lua_close(L);
}

} // namespace
} // namespace lumbera::script::test
