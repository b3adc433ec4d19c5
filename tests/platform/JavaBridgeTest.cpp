/*
 * Checks how the bridge turns C++ arguments into host values and host results back into C++
 * values. A scripted host records the last call and gives a preset answer or error, so a test sets
 * the answer, calls the bridge, then looks at both sides. Failures from the host, answers of the
 * wrong kind and integers that don't fit all surface as the same exception type.
 */
#include "platform/JavaBridge.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumbera {
namespace {

using namespace std::string_literals;

// Answers every call with `answer` (or fails with `error`) and keeps what it was asked.
class ScriptedHost : public IHostActivity {
public:
    // Records the call before choosing the outcome, so failed calls are counted too. A non-empty
    // error takes precedence over the answer.
    HostCallResult Call(std::string_view method, std::span<const HostValue> args, HostValueKind kind) override {
        lastMethod = method;
        lastArgs.assign(args.begin(), args.end());
        lastKind = kind;
        ++calls;
        return error.empty() ? HostCallResult::Success(answer) : HostCallResult::Failure(error);
    }
    void SetMessageSink(HostMessageSink) override {}

    HostValue answer;
    std::string error;
    std::string lastMethod;
    std::vector<HostValue> lastArgs;
    HostValueKind lastKind = HostValueKind::None;
    int calls = 0;
};

class JavaBridgeTest : public ::testing::Test {
protected:
    // Declared before the bridge, which is built from it.
    ScriptedHost host;
    JavaBridge bridge{host};
};

TEST_F(JavaBridgeTest, ArgumentsBecomeHostValuesInOrder) {
    const std::string text = "s";
    const std::string_view view = "v";
    const int64_t wide = -5;
    const uint16_t small = 9;
    // Wider and narrower integers all become int32_t when the value fits, as -5 and 9 do here.
    bridge.CallVoid("onPurchase", "lit", text, view, 3, wide, small, true, false);
    EXPECT_EQ(host.lastMethod, "onPurchase");
    EXPECT_EQ(host.lastKind, HostValueKind::None);
    EXPECT_EQ(host.lastArgs,
              (std::vector<HostValue>{"lit"s, "s"s, "v"s, int32_t{3}, int32_t{-5}, int32_t{9}, true, false}));
    bridge.CallVoid("relaunchApp");
    EXPECT_TRUE(host.lastArgs.empty());
}

TEST_F(JavaBridgeTest, ResultsComeBackAsTheirKind) {
    host.answer = "860000000000001"s;
    EXPECT_EQ(bridge.CallString("GetIMEI"), "860000000000001");
    EXPECT_EQ(host.lastKind, HostValueKind::Text);
    host.answer = int32_t{-1};
    EXPECT_EQ(bridge.CallInt("RequestPermission", "p", "r", 1), -1);
    EXPECT_EQ(host.lastKind, HostValueKind::Int);
    host.answer = true;
    EXPECT_TRUE(bridge.CallBool("HasPermission", "p"));
    EXPECT_EQ(host.lastKind, HostValueKind::Bool);
}

TEST_F(JavaBridgeTest, HostErrorsAndMismatchesThrow) {
    host.error =
        "java.lang.NoSuchMethodError: no non-static method \"Lcom/vantoq/lumbera/activity/MainActivity;.Foo()V\"";
    try {
        bridge.CallVoid("Foo");
        FAIL() << "no throw";
    } catch (const JavaBridgeError& e) {
        EXPECT_EQ(std::string(e.what()), host.error);
    }
    // While an error is set the host never gives its answer, so the kind mismatch below could not
    // be reached.
    host.error.clear();

    host.answer = int32_t{1};
    try {
        bridge.CallString("GetIMEI");
        FAIL() << "no throw";
    } catch (const JavaBridgeError& e) {
        EXPECT_STREQ(e.what(), "Host method 'GetIMEI' answered int, expected text");
    }

    const int before = host.calls;
    // 2147483647 + 1 is the first value above the signed range; the sum is done in 64 bits so it
    // doesn't overflow here.
    EXPECT_THROW(bridge.CallVoid("onPay", int64_t{std::numeric_limits<int32_t>::max()} + 1), JavaBridgeError);
    EXPECT_THROW(bridge.CallVoid("onPay", std::numeric_limits<uint32_t>::max()), JavaBridgeError);
    EXPECT_EQ(host.calls, before) << "out-of-range arguments never reach the host";
}

} // namespace
} // namespace lumbera
