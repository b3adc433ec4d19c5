/*
 * Sends platform messages to the listener object and checks what is logged, what state changes and
 * what the game's Lua handler hears. A message posted by the host waits for the next frame, while
 * a direct call on the listener takes effect at once. A table of expected rows drives the general
 * test, and the special cases have their own: the stored product id, the products flag, the intent
 * text and the phone token. Reading the heard text also empties it, so each check sees just what
 * came since the last one.
 */
#include "platform/GamePaySDK.h"
#include "platform/PlatformFixture.h"

#include <gtest/gtest.h>

namespace lumbera {
namespace {

using test::PlatformFixture;

// What one message must log and forward; both outcomes are independent, so a row may do either
// alone.
struct Row {
    std::string method;
    std::string logLine;     // before the text; empty for none
    std::string forwardedId; // empty when not forwarded
};

// Written out apart from the listener's own table.
const std::vector<Row> kRows = {
    {"IStoreReqProductListSucc", "ApplePayGetProductsSucc:", "ApplePayGetProductsSucc"},
    {"IStoreProductIdRet", "IStoreProductIdRet:", ""},
    {"IStoreReqProductSucc", "", "ApplePaySuccess"},
    {"IStoreHandleLostOrder", "", "ApplePayHandleLostOrder"},
    {"IStoreReqProductFailed", "ApplePayFailed:", "ApplePayFailed"},
    {"WXReqProductSucc", "WXPaySucc:", "WXPaySucc"},
    {"WXReqProductFailed", "WXPayFailed:", "WXPayFailed"},
    {"SetIntentParam", "SetIntentParam:", "SetIntentParam"},
    {"OnRequestPermissionsResult", "", "OnRequestPermissionsResult"},
    {"WXLoginReqProductSucc", "WXLoginSucc:", "WXLoginSucc"},
    {"WXLoginReqProductFailed", "WXLoginFailed:", "WXLoginFailed"},
    {"WXLoginReqProductCancel", "WXLoginCancel:", "WXLoginCancel"},
    {"WXShareReqProductSucc", "WXShareSucc:", "WXShareSucc"},
    {"WXShareReqProductFailed", "WXShareFailed:", "WXShareFailed"},
    {"WXShareReqProductCancel", "WXShareCancel:", "WXShareCancel"},
    {"BindZFBRequestResult", "BindZFBRequestResult:", "BindZFBRequestResult"},
    {"ZFBReqProductSucc", "ZFBPaySucc:", "ZFBPaySucc"},
    {"GetPermissionResult", "GetPermissionResult:", "GetPermissionResult"},
    {"GetVerifyTokenFail", "phoneTokenFail:", "phoneTokenFail"},
};

class NativeMsgListenerTest : public PlatformFixture {};

// Each message goes from the host through the main-thread queue: nothing happens until the next frame starts.
TEST_F(NativeMsgListenerTest, EveryMessageLogsAndForwardsAsItsRowSays) {
    Boot();
    // A message added to the listener without a row here breaks this count, so the table can't
    // silently fall behind.
    EXPECT_EQ(NativeMsgListener::Messages().size(), kRows.size() + 1); // and the phone token, below
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.method);
        // The text differs per row, so a stale message can't pass for the current one, and the
        // non-ASCII letter shows that the bytes survive the trip into Lua.
        const std::string text = "t:" + row.method + " ü";
        log.Clear();
        host.SendMessage({NativeMsgListener::kObjectName, row.method, text});
        // Still empty before the frame: the message has been queued, not handled.
        EXPECT_EQ(Heard(), "");
        Frame();
        EXPECT_EQ(Heard(), row.forwardedId.empty() ? "" : row.forwardedId + "|" + text);
        std::vector<std::string> lines;
        for (const LogEntry& e : log.Entries()) lines.push_back(e.text);
        // Compares the whole log since the clear, so an extra line fails as well as a missing one.
        EXPECT_EQ(lines, row.logLine.empty() ? std::vector<std::string>{} : std::vector{row.logLine + text});
    }
}

// The methods C++ callers use do what the message of their name does.
TEST_F(NativeMsgListenerTest, EachMethodIsItsMessage) {
    // The argument is the body of the script's message handler; here it keeps the id alone, as the
    // text is not under test.
    Boot("heard[#heard + 1] = id");
    using L = NativeMsgListener;
    const std::vector<std::pair<void (L::*)(const std::string&), std::string>> methods = {
        {&L::IStoreReqProductListSucc, "IStoreReqProductListSucc"},
        {&L::IStoreProductIdRet, "IStoreProductIdRet"},
        {&L::IStoreReqProductSucc, "IStoreReqProductSucc"},
        {&L::IStoreHandleLostOrder, "IStoreHandleLostOrder"},
        {&L::IStoreReqProductFailed, "IStoreReqProductFailed"},
        {&L::WXReqProductSucc, "WXReqProductSucc"},
        {&L::WXReqProductFailed, "WXReqProductFailed"},
        {&L::SetIntentParam, "SetIntentParam"},
        {&L::OnRequestPermissionsResult, "OnRequestPermissionsResult"},
        {&L::WXLoginReqProductSucc, "WXLoginReqProductSucc"},
        {&L::WXLoginReqProductFailed, "WXLoginReqProductFailed"},
        {&L::WXLoginReqProductCancel, "WXLoginReqProductCancel"},
        {&L::WXShareReqProductSucc, "WXShareReqProductSucc"},
        {&L::WXShareReqProductFailed, "WXShareReqProductFailed"},
        {&L::WXShareReqProductCancel, "WXShareReqProductCancel"},
        {&L::BindZFBRequestResult, "BindZFBRequestResult"},
        {&L::ZFBReqProductSucc, "ZFBReqProductSucc"},
        {&L::GetPermissionResult, "GetPermissionResult"},
        {&L::GetVerifyTokenSuccess, "GetVerifyTokenSuccess"},
        {&L::GetVerifyTokenFail, "GetVerifyTokenFail"},
    };
    // Called through a reference: GCC's vptr check misreads `this->listener->*method` as a bad fixture.
    NativeMsgListener& target = *listener;
    for (const auto& [method, name] : methods) {
        SCOPED_TRACE(name);
        (target.*method)("x");
        // The expected id comes from the listener's own row, so this checks that method and
        // message agree; the ids themselves are checked by the table above.
        const NativeMessage* row = L::Find(name);
        ASSERT_NE(row, nullptr);
        // A null id marks a message that isn't forwarded, for which nothing may be heard.
        EXPECT_EQ(Heard(), row->forwardedId ? row->forwardedId : "");
    }
}

TEST_F(NativeMsgListenerTest, MessagesOfOtherNamesAreLeftToTheObjectsOtherComponents) {
    Boot();
    // False means that no component took the message. The second name differs from a real one by
    // case alone, so matching is case-sensitive.
    EXPECT_FALSE(engine.SendMessage(NativeMsgListener::kObjectName, "GetIMEI", "1"));
    EXPECT_FALSE(engine.SendMessage(NativeMsgListener::kObjectName, "wxloginreqproductsucc", "1"));
    // Here the method is known but the object is not, which ends in a warning once the queue is
    // drained.
    host.SendMessage({"Nobody", "WXLoginReqProductSucc", "code"});
    Frame();
    EXPECT_EQ(Heard(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Host message 'WXLoginReqProductSucc' for 'Nobody' found no receiver"));
}

TEST_F(NativeMsgListenerTest, StoreProductIdIsKeptAndReachesNoScript) {
    Boot();
    // The id is optional and unset until a message brings one.
    EXPECT_FALSE(listener->m_iapCurrentProduct);
    listener->IStoreProductIdRet("p1");
    EXPECT_EQ(listener->m_iapCurrentProduct, "p1");
    EXPECT_EQ(Heard(), "");
}

TEST_F(NativeMsgListenerTest, AppleProductsFlagIsSetBeforeTheScriptsHear) {
    // The handler reads the flag while the message is being delivered, so the expected 'true'
    // proves the order; a flag set after forwarding would be heard as 'false'.
    Boot("heard[#heard + 1] = id .. '|' .. tostring(GamePaySDK.GetAppleProducts)");
    EXPECT_FALSE(GamePaySDK::Of(engine).GetAppleProducts);
    listener->IStoreReqProductListSucc("list");
    EXPECT_EQ(Heard(), "ApplePayGetProductsSucc|true");
    Lua("flag = GamePaySDK.GetAppleProducts");
    EXPECT_EQ(Global("flag"), "true");
}

TEST_F(NativeMsgListenerTest, IntentParamIsStoredBeforeForwardingEvenWhenEmpty) {
    // The handler records both the text it is given and the value stored on the game manager, so a
    // late store would show as a difference between the two.
    Boot("heard[#heard + 1] = id .. '|' .. text .. '|' .. tostring(GameMgr.Instance.IntentParam)");
    EXPECT_FALSE(gameMgr->IntentParam);
    listener->SetIntentParam("room=7");
    EXPECT_EQ(Heard(), "SetIntentParam|room=7|room=7");
    listener->SetIntentParam("");
    // An empty text replaces the old value and still counts as set, unlike the unset state at the
    // start.
    EXPECT_EQ(gameMgr->IntentParam, "");
    EXPECT_EQ(Heard(), "SetIntentParam||");
}

TEST_F(NativeMsgListenerTest, MessagesBeforeTheGameTableReachNoScript) {
    // The main script defines no game table, so forwarding has no target. Logging and storing must
    // still work and nothing may throw.
    Script("Main.lua", "function Main() end");
    gameMgr = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    listener = engine.CreateObject(NativeMsgListener::kObjectName)->AddComponent<NativeMsgListener>();
    Frame();
    listener->WXLoginReqProductSucc("code");
    listener->SetIntentParam("x");
    EXPECT_EQ(gameMgr->IntentParam, "x");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "WXLoginSucc:code"));
}

// The token is a credential: it reaches the game table unchanged and nothing else, not the log, not a crash
// report of an error the scripts raise while handling it.
TEST_F(NativeMsgListenerTest, PhoneTokenIsForwardedButNeverLoggedOrReported) {
    const std::string token = "Zq8xVt3Lp0KwR5mN";
    // The handler raises its error after recording the token, so the error path runs while the
    // token is among its arguments.
    Boot("heard[#heard + 1] = id .. '|' .. text; if id == 'phoneTokenSuccess' then error('token refused') end");
    // With crash reporting off, the check for leaks in reports would pass without testing
    // anything.
    ASSERT_TRUE(crash.enabled);
    log.Clear();
    host.SendMessage({NativeMsgListener::kObjectName, "GetVerifyTokenSuccess", token});
    Frame();
    EXPECT_EQ(Heard(), "phoneTokenSuccess|" + token);
    EXPECT_TRUE(log.Contains(LogLevel::Info, NativeMsgListener::kPhoneTokenLine));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "token refused"));
    ASSERT_EQ(crash.reports.size(), 1u);
    // Gathers every place the token could leak to: log lines, crash reports and the printed form
    // of the host calls.
    std::vector<std::string> written;
    for (const LogEntry& e : log.Entries()) written.push_back(e.text);
    written.insert(written.end(), crash.reports.begin(), crash.reports.end());
    for (const RecordedCall& call : host.Calls()) written.push_back(DesktopHostActivity::FormatCall(call));
    // Searches for each run of four characters, so a shortened or partly masked token is caught
    // too. The 16 characters give 13 runs, starting at 0 to 12.
    for (const std::string& line : written)
        for (size_t i = 0; i + 4 <= token.size(); ++i)
            EXPECT_EQ(line.find(token.substr(i, 4)), std::string::npos) << line;
}

} // namespace
} // namespace lumbera
