/*
 * Runs Lua payment and login calls through the engine and checks the calls that reach the host
 * activity. In most tests a recording host stands behind the bridge: a script call becomes a host
 * call, and rule files make the host answer with messages that come back to the scripts on later
 * frames. Other tests wire a host that refuses its calls, or use an engine without a fixture to
 * look at the bridge handles. A host has to be wired before the bridge is asked for.
 */
#include "platform/GamePaySDK.h"
#include "platform/AndroidClass.h"
#include "platform/PlatformFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace lumbera {
namespace {

using test::PlatformFixture;
using Args = std::vector<HostValue>;
using namespace std::string_literals;

class GamePaySDKTest : public PlatformFixture {};

// One script and the single host call it must cause; the script text also labels a failing row.
struct CallCase {
    std::string script;
    std::string method;
    Args args;
};

TEST_F(GamePaySDKTest, EachOperationIsOneHostCallWithItsArgumentsInOrder) {
    Boot();
    // The time stamp travels as text: 4294967295, the largest unsigned 32-bit value, would not fit
    // the bridge's signed 32-bit integers. Zero and an empty last argument must arrive too, not be
    // dropped.
    const std::vector<CallCase> cases = {
        {"GamePaySDK.WXLogin('snsapi_userinfo', 'st')", "WXLogin", {"snsapi_userinfo"s, "st"s}},
        {"GamePaySDK.WXShareImg('o', '/tmp/a.png', '1')", "WXShareImg", {"o"s, "/tmp/a.png"s, "1"s}},
        {"GamePaySDK.WXShareWeb('o', 'T', 'D', 'https://x/?a=1&b=2', '0')",
         "WXShareWeb",
         {"o"s, "T"s, "D"s, "https://x/?a=1&b=2"s, "0"s}},
        {"GamePaySDK.WXStartPay('p', 'w', 'ord', 4294967295, 's')",
         "WXStartPay",
         {"p"s, "w"s, "ord"s, "4294967295"s, "s"s}},
        {"GamePaySDK.WXStartPay('p', 'w', 'ord', 0, '')", "WXStartPay", {"p"s, "w"s, "ord"s, "0"s, ""s}},
        {"GamePaySDK.YLStartPay('tn=9')", "YLStartPay", {"tn=9"s}},
        {"GamePaySDK.WxMiniPay('wx1', 'gh_2', 'pages/pay?id=3')", "WxMiniPay", {"wx1"s, "gh_2"s, "pages/pay?id=3"s}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Without this the calls of earlier rows would pile up and index 0 would show the first
        // row's call each time.
        host.ClearCalls();
        Lua(c.script);
        ASSERT_EQ(host.Calls().size(), 1u);
        EXPECT_EQ(host.Calls()[0].method, c.method);
        EXPECT_EQ(host.Calls()[0].args, c.args);
        // None is the kind asked for by a call that expects no result.
        EXPECT_EQ(host.Calls()[0].resultKind, HostValueKind::None);
        EXPECT_TRUE(host.Calls()[0].result.ok);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "YLStartPay-------tn=9"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "path-------pages/pay?id=3"));
}

TEST_F(GamePaySDKTest, TimeStampsOutsideUnsigned32BitsAreTheScriptsError) {
    Boot();
    // 4294967296 is one past the largest unsigned 32-bit value, so it must be refused, not wrapped
    // to 0. The negative and the fractional stamp fail likewise, and the empty call list below
    // shows that the refusal comes before the host is reached.
    EXPECT_NE(ErrorOf("GamePaySDK.WXStartPay('p', 'w', 'o', 4294967296, 's')"), "");
    EXPECT_NE(ErrorOf("GamePaySDK.WXStartPay('p', 'w', 'o', -1, 's')"), "");
    EXPECT_NE(ErrorOf("GamePaySDK.WXStartPay('p', 'w', 'o', 1.5, 's')"), "");
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(GamePaySDKTest, AppleStoreOperationsCallNothing) {
    Boot();
    // The two flags are read before one is written, so the script sees both the starting values
    // and that an assignment from Lua sticks.
    Lua(R"(
        GamePaySDK.IStoreDestroy()
        GamePaySDK.InitIStorePay()
        count = GamePaySDK.GetIStorePaymentCount()
        GamePaySDK.CheckIStoreHasLostOrders()
        GamePaySDK.FinishIStoreTransaction('t1')
        GamePaySDK.RequestIStoreProducts('data')
        GamePaySDK.IStoreBuyProduct('p1')
        init, products = GamePaySDK.ApplePayInit, GamePaySDK.GetAppleProducts
        GamePaySDK.ApplePayInit = true
        init2 = GamePaySDK.ApplePayInit
    )");
    EXPECT_EQ(Global("count"), "0");
    EXPECT_EQ(Global("init"), "false");
    EXPECT_EQ(Global("products"), "false");
    EXPECT_EQ(Global("init2"), "true");
    EXPECT_TRUE(host.Calls().empty());
}

// Answers with a delay arrive between frames, the given frames or seconds after an undelayed one would.
TEST_F(GamePaySDKTest, DelayedAnswersArriveOnTheEngineClock) {
    // Loading returns an error text, so the empty string means the rules were accepted.
    ASSERT_EQ(host.LoadRulesFile(package.Write("rules.json", R"({
        "WXLogin": {"messages": [{"object": "NativeMsgListener", "method": "WXLoginReqProductSucc",
                                  "text": "code=1", "afterFrames": 3}]},
        "WXShareWeb": {"messages": [{"object": "NativeMsgListener", "method": "WXShareReqProductSucc",
                                     "text": "shared", "afterSeconds": 0.1}]},
        "WXStartPay": {"messages": [{"object": "NativeMsgListener", "method": "WXReqProductSucc", "text": "paid"}]}
    })")),
              "");
    Boot();
    // All three calls are made in one script run, so their delays count from the same moment.
    Lua("GamePaySDK.WXLogin('s', 't'); GamePaySDK.WXShareWeb('o', 'T', 'D', 'u', '0');"
        "GamePaySDK.WXStartPay('p', 'w', 'o', 1, 's')");
    std::vector<std::string> perFrame;
    // The undelayed pay answer is heard in the first frame, so the login answer with afterFrames 3
    // belongs to frame 1 + 3 = 4.
    for (int i = 0; i < 6; ++i) {
        Frame(); // 0.02 s each
        perFrame.push_back(Heard());
    }
    // The call is made at 0.02 s, so the share answer is due at 0.12 s, the fifth frame.
    EXPECT_EQ(perFrame,
              (std::vector<std::string>{"WXPaySucc|paid", "", "", "WXLoginSucc|code=1", "WXShareSucc|shared", ""}));
}

// The call is made late in frame 1, so even the undelayed answer waits for frame 2, and the one
// with afterFrames 2 comes in frame 2 + 2 = 4.
TEST_F(GamePaySDKTest, AnswersToCallsMadeInsideAFrameCountFromTheNextFrameToo) {
    ASSERT_EQ(host.LoadRulesFile(package.Write("rules.json", R"({
        "WXLogin": {"messages": [{"object": "NativeMsgListener", "method": "WXLoginReqProductSucc",
                                  "text": "late", "afterFrames": 2},
                                 {"object": "NativeMsgListener", "method": "WXLoginReqProductSucc", "text": "now"}]}
    })")),
              "");
    Boot();
    // The flag lives in the lambda's own capture, which is why it is mutable. The exchange yields
    // false once and true afterwards, so the system runs every frame but logs in a single time.
    engine.AddFrameSystem(FramePhase::Late, "login once", [this, done = false]() mutable {
        if (!std::exchange(done, true)) GamePaySDK::WXLogin(engine, "s", "t");
    });
    std::vector<std::string> perFrame;
    for (int i = 0; i < 4; ++i) {
        Frame();
        perFrame.push_back(Heard());
    }
    EXPECT_EQ(perFrame, (std::vector<std::string>{"", "WXLoginSucc|now", "", "WXLoginSucc|late"}));
}

// A host whose activity has none of the methods.
class LackingHost : public IHostActivity {
public:
    // Fails whatever is asked, with the desktop host's own error text built from the method,
    // arguments and result kind.
    HostCallResult Call(std::string_view method, std::span<const HostValue> args, HostValueKind kind) override {
        return HostCallResult::Failure(DesktopHostActivity::NoSuchMethodError(method, args, kind));
    }
    void SetMessageSink(HostMessageSink) override {}
};

// A base class rather than a member: bases are built in the order listed, so the host exists
// before the engine fixture and is destroyed after it.
struct LackingHostHolder {
    LackingHost lacking;
};

class GamePaySDKLackingHostTest : protected LackingHostHolder, public test::CoreFixture {
protected:
    GamePaySDKLackingHostTest() { engine.GetServices().host.Wire(lacking); }
};

TEST_F(GamePaySDKLackingHostTest, AMissingHostMethodIsTheScriptsErrorWithTheBridgeText) {
    Script("Main.lua", "function Main() end");
    // This fixture wires its own host, so the test sets up the game manager itself and runs a
    // frame before using scripts.
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    Frame();
    // The signature is derived from the call: two text arguments give two String entries, and V
    // stands for no result. A search is used because the script error may carry more text around
    // it.
    EXPECT_NE(
        ErrorOf("GamePaySDK.WXLogin('a', 'b')")
            .find("java.lang.NoSuchMethodError: no non-static method "
                  "\"Lcom/vantoq/lumbera/activity/MainActivity;.WXLogin(Ljava/lang/String;Ljava/lang/String;)V\""),
        std::string::npos);
    // The Apple store operations never reach the host.
    EXPECT_EQ(ErrorOf("GamePaySDK.IStoreBuyProduct('p')"), "");
}

TEST(AndroidClassTest, HandlesAreMadeOnceAndNameTheActivity) {
    Engine engine;
    EXPECT_THROW(AndroidClass::HostJavaObject(engine), MissingServiceError);
    DesktopHostActivity host;
    engine.GetServices().host.Wire(host);
    JavaBridge& first = AndroidClass::HostJavaObject(engine);
    EXPECT_EQ(&first, &AndroidClass::HostJavaObject(engine));
    EXPECT_EQ(AndroidClass::HostJavaClass(engine).name, "com.vantoq.lumbera.activity.MainActivity");
    EXPECT_EQ(&AndroidClass::HostJavaClass(engine), &AndroidClass::HostJavaClass(engine));
    // The local host is destroyed before the engine, so it is unwired while both still exist.
    engine.GetServices().host.Unwire();
}

} // namespace
} // namespace lumbera
