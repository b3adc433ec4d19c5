/*
 * Checks a desktop host that takes calls by method name, argument kinds and result kind, records
 * them, and sends messages back according to rules read from JSON. A call that fits the host's
 * method table gets its rule's value, or the default for its result kind; one that fits nothing
 * gets a Java-style NoSuchMethodError, and both are recorded. Messages from rules or from
 * SendMessage wait until a sink is set and their delay has run out, and AdvanceFrame moves those
 * delays on. The fixture gives each test a new host, so rules, records and waiting messages do not
 * carry over.
 */
#include "backends/DesktopHostActivity.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lumbera {
namespace {

using K = HostValueKind;
using Args = std::vector<HostValue>;
using namespace std::string_literals;

// One call as the shell would make it. The result kind is part of the match: HasPermission with a
// text argument fits when asked for Bool and fails when asked for Text.
struct HostCase {
    std::string method;
    // The kind each value holds decides the match. The texts and numbers in the table are
    // arbitrary, but must come back unchanged in the record.
    Args args;
    K result;
};

// Every method the shell calls, written out independently of the host's own table.
const std::vector<HostCase> kAllMethods = {
    {"WXLogin", {"a"s, "b"s}, K::None},
    {"WXShareImg", {"a"s, "b"s, "c"s}, K::None},
    {"WXShareWeb", {"a"s, "b"s, "c"s, "d"s, "e"s}, K::None},
    {"WXStartPay", {"a"s, "b"s, "c"s, "d"s, "e"s}, K::None},
    {"YLStartPay", {"tn"s}, K::None},
    {"WxMiniPay", {"a"s, "b"s, "c"s}, K::None},
    {"CopyTextToClipboard", {"hello"s}, K::None},
    {"RequestPermissionList", {"[]"s}, K::None},
    {"getLoginToken", {int32_t{5000}}, K::None},
    {"onKeyLogin", {int32_t{1}}, K::None},
    {"h5Pay", {"url"s}, K::None},
    {"LoadWebApp", {"url"s}, K::None},
    {"authV2", {"info"s}, K::None},
    {"relaunchApp", {}, K::None},
    {"InitSDK", {}, K::None},
    {"initBugly", {"a"s, "b"s, "c"s}, K::None},
    {"dayStep", {int32_t{3}}, K::None},
    {"register", {"u"s}, K::None},
    {"onPurchase", {"a"s, "b"s, "c"s, int32_t{1}, "d"s, "e"s, true, int32_t{2}}, K::None},
    {"onPay", {int32_t{600}}, K::None},
    {"onSignIn", {"u"s}, K::None},
    {"onSignOff", {}, K::None},
    {"onPageStart", {"p"s}, K::None},
    {"onPageEnd", {"p"s}, K::None},
    {"onEventObject", {"e"s, "{}"s}, K::None},
    {"GetIMEI", {}, K::Text},
    {"GetChannelInfo", {}, K::Text},
    {"GetOperators", {}, K::Text},
    {"GetTextFromClipboard", {}, K::Text},
    {"RequestPermission", {"p"s, "why"s, int32_t{7}}, K::Int},
    {"HasPermission", {"p"s}, K::Bool},
};

class DesktopHostActivityTest : public ::testing::Test {
protected:
    // Taking Args by name lets the tests pass a braced list such as {"p"s, "r"s, int32_t{1}},
    // which converts at the call.
    HostCallResult Call(const std::string& method, const Args& args, K result) {
        return host.Call(method, args, result);
    }

    DesktopHostActivity host;
    // Filled by the sinks the tests install, in order of arrival. Tests clear it between steps so
    // that each comparison covers one step's messages.
    std::vector<HostMessage> received;
};

// Runs the whole list on one host without rules, then compares the record with the list entry by
// entry, so the calls must be made in list order.
TEST_F(DesktopHostActivityTest, EveryMethodWithItsKindsAnswersTheDefaultAndIsRecorded) {
    for (const HostCase& c : kAllMethods) {
        SCOPED_TRACE(c.method);
        const HostCallResult r = Call(c.method, c.args, c.result);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, DefaultHostValue(c.result));
    }
    // Each listed call was accepted above, so equal counts mean that the host's table has no
    // method the list lacks, as long as no name occurs twice.
    EXPECT_EQ(DesktopHostActivity::Methods().size(), kAllMethods.size());
    // Asserted, not just expected, because the loop below indexes the record by the list's
    // positions.
    ASSERT_EQ(host.Calls().size(), kAllMethods.size());
    for (size_t i = 0; i < kAllMethods.size(); ++i) {
        const RecordedCall& call = host.Calls()[i];
        // Numbering starts at 1 for a new host, so the entry at index 0 has sequence 1.
        EXPECT_EQ(call.sequence, i + 1);
        EXPECT_EQ(call.method, kAllMethods[i].method);
        EXPECT_EQ(call.args, kAllMethods[i].args);
        EXPECT_EQ(call.resultKind, kAllMethods[i].result);
        EXPECT_TRUE(call.result.ok);
    }
}

// The error spells the JNI signature of the call that was asked for, not of the method that
// exists: int gives I, boolean Z, text Ljava/lang/String;, and the result kind follows the closing
// bracket, with V for none. Foo with an int and a boolean, asked for a Bool, therefore gives
// Foo(IZ)Z.
TEST_F(DesktopHostActivityTest, CallsThatFitNoMethodFailWithTheBridgeError) {
    // The common start of the message, up to the dot before the method name. Each case supplies
    // the rest, including the closing quote.
    const std::string cls =
        "java.lang.NoSuchMethodError: no non-static method \"Lcom/vantoq/lumbera/activity/MainActivity;.";
    // Covers unknown names, a name in the wrong letter case (getIMEI), too few and too many
    // arguments, and a wrong argument or result kind. An argument holding monostate has no kind of
    // its own and is spelled as Object. The onPurchase case differs from the accepted call in its
    // seventh argument alone, an int where a boolean belongs.
    const std::vector<std::pair<HostCase, std::string>> cases = {
        {{"Foo", {"x"s}, K::None}, "Foo(Ljava/lang/String;)V\""},
        {{"Foo", {int32_t{1}, false}, K::Bool}, "Foo(IZ)Z\""},
        {{"getIMEI", {}, K::Text}, "getIMEI()Ljava/lang/String;\""},
        {{"WXLogin", {"only one"s}, K::None}, "WXLogin(Ljava/lang/String;)V\""},
        {{"WXLogin", {"a"s, "b"s, "c"s}, K::None},
         "WXLogin(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V\""},
        {{"getLoginToken", {"5000"s}, K::None}, "getLoginToken(Ljava/lang/String;)V\""},
        {{"relaunchApp", {true}, K::None}, "relaunchApp(Z)V\""},
        {{"HasPermission", {"p"s}, K::Text}, "HasPermission(Ljava/lang/String;)Ljava/lang/String;\""},
        {{"GetIMEI", {}, K::None}, "GetIMEI()V\""},
        {{"YLStartPay", {std::monostate{}}, K::None}, "YLStartPay(Ljava/lang/Object;)V\""},
        {{"onPurchase", {"a"s, "b"s, "c"s, int32_t{1}, "d"s, "e"s, int32_t{1}, int32_t{2}}, K::None},
         "onPurchase(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/"
         "String;II)V\""},
    };
    for (const auto& [c, signature] : cases) {
        SCOPED_TRACE(c.method);
        const HostCallResult r = Call(c.method, c.args, c.result);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, cls + signature);
        // Failed calls are recorded like successful ones. The assertion guards the back() on the
        // next line.
        ASSERT_FALSE(host.Calls().empty());
        EXPECT_FALSE(host.Calls().back().result.ok);
    }
}

TEST_F(DesktopHostActivityTest, RulesAnswerAndSendTheirMessagesOnceTheCallIsDone) {
    HostRules rules;
    // A rule may give a return value, messages or both. LoadJson reports success with an empty
    // text. The second WXLogin message has no "text" and must arrive with an empty one.
    ASSERT_EQ(rules.LoadJson(R"({
        "GetIMEI": {"return": "860000000000001",
                    "messages": [{"object": "GameMgr", "method": "GetIMEI", "text": "860000000000001"}]},
        "WXLogin": {"messages": [{"object": "NativeMsgListener", "method": "WXLoginReqProductSucc", "text": "code123"},
                                 {"object": "NativeMsgListener", "method": "SetIntentParam"}]},
        "RequestPermission": {"return": -1},
        "HasPermission": {"return": true}
    })"),
              "");
    // Rules are built in a separate object and reach the host here; an empty text again means
    // success.
    ASSERT_EQ(host.SetRules(rules), "");
    // With a sink set and no delay, messages arrive before Call returns, so the checks can compare
    // the received list straight after each call without advancing a frame.
    host.SetMessageSink([&](HostMessage m) {
        // The call that caused the message is complete by the time the message arrives.
        EXPECT_TRUE(!host.Calls().empty() && host.Calls().back().result.ok);
        received.push_back(std::move(m));
    });

    EXPECT_EQ(Call("GetIMEI", {}, K::Text).value, HostValue("860000000000001"s));
    EXPECT_EQ(received, (std::vector<HostMessage>{{"GameMgr", "GetIMEI", "860000000000001"}}));
    received.clear();

    EXPECT_TRUE(Call("WXLogin", {"snsapi_userinfo"s, "state"s}, K::None).ok);
    // One rule's messages arrive in the order in which the rule lists them.
    EXPECT_EQ(received, (std::vector<HostMessage>{{"NativeMsgListener", "WXLoginReqProductSucc", "code123"},
                                                  {"NativeMsgListener", "SetIntentParam", ""}}));
    received.clear();

    EXPECT_EQ(Call("RequestPermission", {"p"s, "r"s, int32_t{1}}, K::Int).value, HostValue(int32_t{-1}));
    EXPECT_EQ(Call("HasPermission", {"p"s}, K::Bool).value, HostValue(true));
    // GetOperators has no rule, so having rules for other methods leaves it with the default for
    // its kind, an empty text.
    EXPECT_EQ(Call("GetOperators", {}, K::Text).value, HostValue(""s));

    // A call that fits no method sends nothing, even with a rule for the name.
    EXPECT_FALSE(Call("WXLogin", {"one"s}, K::None).ok);
    EXPECT_TRUE(received.empty());
}

TEST_F(DesktopHostActivityTest, MessagesWaitForASinkAndSurviveASinkThatCallsBack) {
    HostRules rules;
    // nullopt means that the rule gives no return value. The last pair of empty braces is the
    // message's delay, which makes it due at once.
    rules.Set("InitSDK", {std::nullopt, {{{"GameMgr", "GetAndroidOAID", "oaid-1"}, {}}}});
    ASSERT_EQ(host.SetRules(rules), "");
    EXPECT_TRUE(Call("InitSDK", {}, K::None).ok);
    // No sink is set yet, so this message queues behind the one from the InitSDK call.
    host.SendMessage({"NativeMsgListener", "SetIntentParam", "room=7"});

    bool calledBack = false;
    // Setting the sink delivers both waiting messages before SetMessageSink returns. The first
    // delivery makes a nested call, whose own message has to join the end of the queue, so the
    // final order is the rule's message, SetIntentParam, then the rule's message again.
    host.SetMessageSink([&](HostMessage m) {
        received.push_back(m);
        // Each InitSDK call queues another message, so without this flag every delivery would
        // cause the next one and the queue would never empty.
        if (!calledBack) {
            calledBack = true;
            EXPECT_TRUE(host.Call("InitSDK", {}, K::None).ok);
            // The list still holds one message while the nested call returns: delivery is not
            // re-entered, and the sink never runs inside itself.
            EXPECT_EQ(received.size(), 1u) << "delivered inside the nested call";
        }
    });
    EXPECT_EQ(received, (std::vector<HostMessage>{{"GameMgr", "GetAndroidOAID", "oaid-1"},
                                                  {"NativeMsgListener", "SetIntentParam", "room=7"},
                                                  {"GameMgr", "GetAndroidOAID", "oaid-1"}}));
}

// A delay counts frame ends (AdvanceFrame) or the clock; each message keeps its own count.
TEST_F(DesktopHostActivityTest, DelayedMessagesGoOutWhenTheirFramesOrSecondsHaveRunOut) {
    HostRules rules;
    // The list is deliberately not in order of delivery: seconds1 stands before seconds0.3 but
    // goes out after it, so a message that still waits must not hold back those behind it.
    ASSERT_EQ(rules.LoadJson(R"({"WXLogin": {"messages": [
        {"object": "L", "method": "now"},
        {"object": "L", "method": "frames0", "afterFrames": 0},
        {"object": "L", "method": "frames2", "afterFrames": 2},
        {"object": "L", "method": "seconds1", "afterSeconds": 1},
        {"object": "L", "method": "seconds0.3", "afterSeconds": 0.3}]}})"),
              "");
    // A delay holds frames first and seconds second, and the one that is not given stays 0.
    ASSERT_EQ(rules.Find("WXLogin")->messages[2].delay, (HostMessageDelay{2, 0}));
    ASSERT_EQ(rules.Find("WXLogin")->messages[3].delay, (HostMessageDelay{0, 1}));
    ASSERT_EQ(host.SetRules(rules), "");
    // Starts at 5 and not at 0, so a delay counted from zero instead of from the time of the call
    // would show up as a message sent too early.
    double now = 5;
    // The host reads the time through this lambda. Changing the variable runs no host code, so a
    // message that has become due goes out at the next AdvanceFrame.
    host.SetClock([&] { return now; });
    host.SetMessageSink([&](HostMessage m) { received.push_back(std::move(m)); });
    // Returns the methods received since the last check and empties the list, so an empty result
    // means that nothing arrived in that step.
    auto names = [&] {
        std::vector<std::string> out;
        for (const HostMessage& m : received) out.push_back(m.method);
        received.clear();
        return out;
    };

    ASSERT_TRUE(Call("WXLogin", {"s"s, "t"s}, K::None).ok);
    // A delay of zero frames behaves like no delay: both messages arrive within the call, and the
    // other three stay waiting.
    EXPECT_EQ(names(), (std::vector<std::string>{"now", "frames0"}));
    EXPECT_EQ(host.WaitingMessages(), 3u);
    // Frames of 0.1 s: the end of the call's own frame, then three more. 0.1 * 3 misses 0.3 by an ulp.
    host.AdvanceFrame();
    EXPECT_EQ(names(), std::vector<std::string>{});
    now += 0.1;
    host.AdvanceFrame();
    EXPECT_EQ(names(), std::vector<std::string>{});
    now += 0.1;
    host.AdvanceFrame();
    // The end of the frame in which the call was made does not count, so a delay of 2 frames runs
    // out at the third AdvanceFrame.
    EXPECT_EQ(names(), std::vector<std::string>{"frames2"});
    now += 0.1;
    host.AdvanceFrame();
    // Three steps of 0.1 leave the clock slightly less than 0.3 past 5, and the message must go
    // out all the same. An exact comparison would hold it back for another frame.
    EXPECT_EQ(names(), std::vector<std::string>{"seconds0.3"});
    // 0.999 s is a real shortfall and not a rounding error, so the host's tolerance has to stay
    // below a millisecond.
    now = 5.999;
    host.AdvanceFrame();
    EXPECT_EQ(names(), std::vector<std::string>{});
    now = 6;
    host.AdvanceFrame();
    EXPECT_EQ(names(), std::vector<std::string>{"seconds1"});
    EXPECT_EQ(host.WaitingMessages(), 0u);

    // A message sent on its own waits the same way.
    host.SendMessage({"L", "own", "x"}, {1, 0});
    // Ends the frame in which the message was sent, which is not counted. The one frame it waits
    // for ends with the next AdvanceFrame.
    host.AdvanceFrame();
    EXPECT_EQ(names(), std::vector<std::string>{});
    host.AdvanceFrame();
    EXPECT_EQ(names(), std::vector<std::string>{"own"});
}

class HostRulesFileTest : public DesktopHostActivityTest {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) { return temp.Write(name, text); }

    test::TempDir temp;
    // Must stay below temp: members are initialised in the order of declaration, and this one
    // reads temp.
    const std::filesystem::path dir = temp.Path();
};

TEST_F(HostRulesFileTest, LoadsARulesFile) {
    const auto path = Write("rules.json", R"({"GetChannelInfo": {"return": "official"}})");
    // Reads the file and puts its rules in force in one step, so no SetRules call follows.
    ASSERT_EQ(host.LoadRulesFile(path), "");
    EXPECT_EQ(Call("GetChannelInfo", {}, K::Text).value, HostValue("official"s));
}

TEST_F(HostRulesFileTest, BadRulesGiveOneLineNamingTheFileAndLeaveNoRules) {
    // Each pair is a file's content and a piece the error must contain. Problems inside the rules
    // begin with a JSON pointer to the spot, in which "~" is written ~0 and "/" is written ~1, so
    // the key a/b~ appears as /a~1b~0. The numbers 2147483648 and -2147483649 lie one past either
    // end of the 32-bit range. The last four cases are well-formed rules that do not fit the
    // host's methods.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"GetIMEI\": ", "not valid JSON (parse error at line 1, column 13: syntax error while parsing value - "
                           "unexpected end of input"},
        {"[1, 2]", "the top level must be an object of method rules"},
        {R"({"RequestPermission": {"return": 3e7382}})", "not valid JSON (number overflow"},
        {R"({"GetIMEI": "x"})", "/GetIMEI: must be an object, not string"},
        {R"({"GetIMEI": {"retrun": "x"}})", "/GetIMEI: unknown key \"retrun\""},
        {R"({"GetIMEI": {"return": null}})", "/GetIMEI/return: must be a text, an integer or a boolean, not null"},
        {R"({"RequestPermission": {"return": 1.5}})",
         "/RequestPermission/return: must be a text, an integer or a boolean, not number"},
        {R"({"RequestPermission": {"return": 2147483648}})",
         "/RequestPermission/return: 2147483648 is not a 32-bit integer"},
        {R"({"RequestPermission": {"return": -2147483649}})",
         "/RequestPermission/return: -2147483649 is not a 32-bit integer"},
        {R"({"WXLogin": {"messages": {}}})", "/WXLogin/messages: must be an array, not object"},
        {R"({"WXLogin": {"messages": [{"method": "m"}]}})", "/WXLogin/messages/0: has no \"object\""},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m"}, 3]}})",
         "/WXLogin/messages/1: must be an object, not number"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "text": 5}]}})",
         "/WXLogin/messages/0/text: must be a text, not number"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "txt": ""}]}})",
         "/WXLogin/messages/0: unknown key \"txt\""},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterFrames": -1}]}})",
         "/WXLogin/messages/0/afterFrames: must be a whole number of frames, 0 or more, not -1"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterFrames": 1.5}]}})",
         "/WXLogin/messages/0/afterFrames: must be a whole number of frames, 0 or more, not 1.5"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterFrames": "3"}]}})",
         "/WXLogin/messages/0/afterFrames: must be a whole number of frames, 0 or more, not \"3\""},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterFrames": 2147483648}]}})",
         "/WXLogin/messages/0/afterFrames: 2147483648 frames is more than 2147483647"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterSeconds": -0.5}]}})",
         "/WXLogin/messages/0/afterSeconds: must be a number of seconds, 0 or more, not -0.5"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterSeconds": null}]}})",
         "/WXLogin/messages/0/afterSeconds: must be a number of seconds, 0 or more, not null"},
        {R"({"WXLogin": {"messages": [{"object": "o", "method": "m", "afterSeconds": 1, "afterFrames": 1}]}})",
         "/WXLogin/messages/0: gives both \"afterFrames\" and \"afterSeconds\"; a message waits one way"},
        {R"({"a/b~": {}})", "/a~1b~0: the host has no such method"},
        {R"({"Foo": {}})", "/Foo: the host has no such method"},
        {R"({"WXLogin": {"return": "x"}})", "/WXLogin/return: the method returns nothing, the rule gives text"},
        {R"({"HasPermission": {"return": 1}})",
         "/HasPermission/return: the method returns boolean, the rule gives int"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        // Valid rules are in force before each bad file, so the checks below can tell that a
        // failed load removes them: GetIMEI must answer the empty default and not "old".
        ASSERT_EQ(host.LoadRulesFile(Write("good.json", R"({"GetIMEI": {"return": "old"}})")), "");
        const auto path = Write("bad.json", text);
        const std::string error = host.LoadRulesFile(path);
        // rfind with position 0 can match at the very start alone, so this is a test for a prefix.
        EXPECT_EQ(error.rfind("Failed to load host rules '" + path.string() + "': ", 0), 0u) << error;
        EXPECT_NE(error.find(problem), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(host.Rules().Empty());
        EXPECT_EQ(Call("GetIMEI", {}, K::Text).value, HostValue(""s));
    }
}

TEST_F(HostRulesFileTest, MissingOrUnreadableFiles) {
    const auto missing = dir / "missing.json";
    EXPECT_EQ(host.LoadRulesFile(missing), "Failed to load host rules '" + missing.string() + "': no such file");
    // A directory exists but cannot be read as rules, and gets a different message from a missing
    // path.
    EXPECT_EQ(host.LoadRulesFile(dir), "Failed to load host rules '" + dir.string() + "': not a regular file");
    HostRules rules;
    // The second argument names the source in the error, where a file's path would otherwise
    // stand.
    EXPECT_EQ(rules.LoadJson("", "inline"),
              "Failed to load host rules 'inline': not valid JSON (parse error at line 1, column 1: syntax error "
              "while parsing value - unexpected end of input; expected '[', '{', or a literal)");
}

// Covers the forms a formatted call can take here: an escaped quote, a negative number and a
// boolean among the arguments, and a value, "none" or the error text as the outcome. The number in
// front is the call's sequence.
TEST(DesktopHostActivityFormat, OneLinePerCall) {
    DesktopHostActivity host;
    // No rules are set, so this answers the default integer, the 0 after the arrow below.
    host.Call("RequestPermission", Args{"a\"b"s, "c"s, int32_t{-7}}, K::Int);
    host.Call("onPurchase", Args{"a"s, "b"s, "c"s, int32_t{1}, "d"s, "e"s, true, int32_t{2}}, K::None);
    host.Call("Nope", Args{}, K::None);
    ASSERT_EQ(host.Calls().size(), 3u);
    EXPECT_EQ(DesktopHostActivity::FormatCall(host.Calls()[0]), R"(#1 RequestPermission("a\"b", "c", -7) -> 0)");
    EXPECT_EQ(DesktopHostActivity::FormatCall(host.Calls()[1]),
              R"(#2 onPurchase("a", "b", "c", 1, "d", "e", true, 2) -> none)");
    EXPECT_EQ(DesktopHostActivity::FormatCall(host.Calls()[2]),
              "#3 Nope() -> error: java.lang.NoSuchMethodError: no non-static method "
              "\"Lcom/vantoq/lumbera/activity/MainActivity;.Nope()V\"");
}

} // namespace
} // namespace lumbera
