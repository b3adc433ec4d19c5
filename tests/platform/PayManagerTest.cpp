// Pay orders against a real loopback pay server, through the real HTTP client, and from real Lua.
#include "platform/PayManager.h"
#include "base/Md5.h"
#include "core/AppConfig.h"
#include "core/GameMgr.h"
#include "platform/PayAnswerScanner.h"
#include "platform/PayOrderUrl.h"
#include "support/CoreFixture.h"
#include "support/LoopbackHttpServer.h"

#include <httplib.h>

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace lumbera;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::string kKey = "k3y0abcdefghijklmnopqrstuv";
// The leading double slash is part of the expected path. It follows the base URL directly, so the
// base must not end in a slash.
const std::string kOrderPath = "//WS/NewMoblieInterface.ashx";

TEST(PayOrderSign, UpperCaseMd5OfUserKeyAndTimeThatChangesWithEachOfThem) {
    // MD5("1001" + key + "1767225600"), worked out apart from this code.
    EXPECT_EQ(PayOrderSign(1001, kKey, 1767225600), "449220180FC3A5F8F729BA880ED3CEBD");
    // Each comparison below changes one input by the smallest step: user id, time, then the last
    // letter of the key. An input left out of the hash would give an equal signature.
    const std::string sign = PayOrderSign(1001, kKey, 1767225600);
    EXPECT_EQ(PayOrderSign(1001, kKey, 1767225600), sign); // two orders in one second
    EXPECT_NE(PayOrderSign(1002, kKey, 1767225600), sign);
    EXPECT_NE(PayOrderSign(1001, kKey, 1767225601), sign);
    EXPECT_NE(PayOrderSign(1001, "k3y0abcdefghijklmnopqrstuw", 1767225600), sign);
    // Negative ids are signed as written in the query.
    EXPECT_EQ(PayOrderSign(-5, kKey, 7), [] {
        // Rebuilds the signature by hand, with the minus sign kept in the hashed text and the hex
        // digits raised to upper case.
        std::string hex = Md5Hex("-5" + kKey + "7");
        for (char& c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
        return hex;
    }());
}

TEST(PayOrderUrl, KeysInOrderForBothKindsWithTheOpenIdEncoded) {
    const PaySettings pay{"https://pay.example.com:8443", kKey};
    const std::string sign = PayOrderSign(1001, kKey, 1767225600);
    // The order's fields are positional: user id, config id, Alipay or not, open id, state,
    // platform type, first pay. The distinct values 1, 2 and 3 at the end would reveal a swap.
    EXPECT_EQ(PayOrderUrl(pay, {1001, 7, false, "abc", 1, 2, 3}, 1767225600),
              "https://pay.example.com:8443//WS/NewMoblieInterface.ashx?action=CreatePayOrder&userid=1001"
              "&time=1767225600&sign=" +
                  sign + "&configid=7&paytype=wx&openid=abc&state=1&platformtype=2&firstpay=3");
    // For Alipay the open id is left out of the query even though one is given, and negative
    // numbers keep their sign.
    EXPECT_EQ(PayOrderUrl(pay, {1001, -7, true, "ignored", 0, -2, 1}, 1767225600),
              "https://pay.example.com:8443//WS/NewMoblieInterface.ashx?action=CreatePayOrder&userid=1001"
              "&time=1767225600&sign=" +
                  sign + "&configid=-7&paytype=zfb&state=0&platformtype=-2&firstpay=1");
    // Unencoded, the & would begin a second state key and the # would cut off the rest of the
    // query.
    EXPECT_THAT(PayOrderUrl(pay, {1, 2, false, "o&state=9#x", 0, 0, 0}, 5),
                HasSubstr("&openid=o%26state%3D9%23x&state=0"));
}

TEST(PayAnswerScanner, WeChatAnswerFillsTheFieldsWhoseKeysItHolds) {
    Log log;
    LogCapture lines(log);
    WxReqInfo info = PayAnswerScanner::ScanWx(R"({"appid":"wx1","sign":"S"})", log);
    EXPECT_EQ(info.appId, "wx1");
    EXPECT_EQ(info.sign, "S");
    // One line per field filled, in the order found; keys absent from the answer log nothing.
    ASSERT_EQ(lines.Entries().size(), 2u);
    EXPECT_EQ(lines.Entries()[0].text, "appid=wx1");
    EXPECT_EQ(lines.Entries()[1].text, "sign=S");

    // The fields sit inside a nested object here. The scan looks at a flat run of pieces, so the
    // depth makes no difference.
    info = PayAnswerScanner::ScanWx(
        R"({"valid":"1","data":{"appid":"wx9","noncestr":"n 1","package":"Sign=WXPay","partnerid":"p",)"
        R"("prepayid":"wx2","timestamp":"1700000000","OrderID":"O-7"},"msg":"ok"})",
        log);
    EXPECT_EQ(info.appId, "wx9");
    EXPECT_EQ(info.nonceStr, "n1"); // spaces go
    // The value "Sign=WXPay" is itself tested as a key: it holds no lower-case key.
    EXPECT_EQ(info.packageValue, "Sign=WXPay");
    EXPECT_EQ(info.partnerId, "p");
    EXPECT_EQ(info.prepayId, "wx2");
    EXPECT_EQ(info.timeStamp, "1700000000");
    EXPECT_EQ(info.orderId, "O-7");
    EXPECT_EQ(info.sign, "");
}

TEST(PayAnswerScanner, EdgesOfTheScan) {
    Log log;
    LogCapture lines(log);
    // Colons and commas separate pieces, while quotes of both kinds, braces, spaces and
    // backslashes are dropped. So the gap between the two commas and the {} each give an empty
    // piece, and neighbours keep their places.
    EXPECT_THAT(PayAnswerScanner::Pieces(R"({"a" : 'b\\', ,"c":{}})"), ElementsAre("a", "b", "", "c", ""));
    // A key in the last piece has no value: nothing is set and the scan ends without error.
    EXPECT_EQ(PayAnswerScanner::ScanWx(R"({"x":"y","appid")", log).appId, "");
    EXPECT_EQ(PayAnswerScanner::ScanAliOrderId(R"({"OrderID")", log), "");
    EXPECT_EQ(lines.Entries().size(), 0u);
    // Values are tested as keys too: a value naming a key takes the piece after it.
    EXPECT_EQ(PayAnswerScanner::ScanWx(R"({"note":"sign","x":"y"})", log).sign, "x");
    // Pieces holding "msg" or "valid" are passed over, even when they also hold a key.
    EXPECT_EQ(PayAnswerScanner::ScanWx(R"({"msgsign":"a","invalidappid":"b"})", log).sign, "");
    // The first key in the list wins: "appid" before "sign".
    WxReqInfo both = PayAnswerScanner::ScanWx(R"({"appidsign":"v"})", log);
    EXPECT_EQ(both.appId, "v");
    EXPECT_EQ(both.sign, "");
    // Alipay: the first OrderID ends the scan.
    lines.Clear();
    EXPECT_EQ(PayAnswerScanner::ScanAliOrderId(R"({"OrderID":"A1","OrderID":"A2"})", log), "A1");
    // A single line shows that the second order id was not read at all.
    ASSERT_EQ(lines.Entries().size(), 1u);
    EXPECT_EQ(lines.Entries()[0].text, "OrderID=A1");
    EXPECT_EQ(PayAnswerScanner::ScanAliOrderId(R"({"orderid":"A1"})", log), ""); // case-sensitive
}

// What the pay server saw of one request.
struct SeenRequest {
    std::string path;
    std::string target; // as sent, query included
    // Decoded values, sorted by key. A multimap keeps repeated keys, so a parameter smuggled in
    // twice would be visible.
    std::multimap<std::string, std::string> params;
};

// A loopback pay server answering every path with the set status and body, remembering each request.
class PayServer : public test::LoopbackHttpServer {
public:
    PayServer() {
        // One request per connection: the fixture's client outlives the server, and a kept connection would
        // hold the server's stop for its keep-alive time.
        Routes().set_keep_alive_max_count(1);
        // Runs on the server's thread, hence the lock it shares with the test thread's calls. The
        // request is stored before the answer is filled in, so a test that has the answer can
        // count on finding the request.
        Routes().Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.path, req.target, {req.params.begin(), req.params.end()}});
            res.status = status_;
            res.set_content(body_, "application/json; charset=utf-8");
        });
        // Started last, once the route is in place.
        Start();
    }
    // Stops here, not in the base class: by then the mutex and the stored requests used by the
    // handler would already be destroyed.
    ~PayServer() { Stop(); }
    // Sets status and body under one lock, so a request can't get the new status with the old
    // body. It applies to all requests until changed.
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // Returns a copy taken under the lock, so the test can read it while the server goes on.
    std::vector<SeenRequest> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    // Until a test sets an answer, requests get status 200 with an empty body.
    int status_ = 200;
    std::string body_;
    std::vector<SeenRequest> seen_;
};

class PayManagerTest : public test::CoreFixture {
protected:
    PayManagerTest() {
        // The server member is already listening when this body runs, so its address can go
        // straight into the settings.
        engine.GetServices().Get<AppConfig>().pay = {server.Url(""), kKey};
        manager = PayManager::Instance(engine);
    }
    // Waits for the order task's outcome: an order read, or an error.
    bool WaitForOutcome() {
        // An earlier order or error also ends the wait, so a test that orders again must clear the
        // old order first. True doesn't mean success: a failed request ends the wait as well, and
        // the test has to check which it was.
        return RunUntil([&] { return manager->lastWxOrder || manager->lastAliOrder || log.Count(LogLevel::Error); });
    }
    // The log must hold at least one line, as the last entry is taken without a check.
    const std::string& LastLine() const { return log.Entries().back().text; }

    PayServer server;
    PayManager* manager = nullptr;
};

TEST_F(PayManagerTest, WeChatOrderSendsTheExactSignedRequestAndReadsTheAnswer) {
    server.Answer(200, R"({"appid":"wx1","sign":"S","OrderID":"W-1"})");
    // The order takes its time from the clock, so the exact second can't be known. The readings
    // before and after bound it.
    const int64_t before = PayOrderTimeNow();
    manager->Pay(1001, 7, "abc", 4, 2, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "CreatePayOrder userId=>1001 configId=>7 openId=>abc platformtype=>2 firstpay=>1"));
    ASSERT_TRUE(WaitForOutcome());
    const int64_t after = PayOrderTimeNow();

    const std::vector<SeenRequest> seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, kOrderPath);
    // The time as sent is used as text, so the signature and target below are rebuilt from exactly
    // what the server got.
    const std::string& time = seen[0].params.find("time")->second;
    const int64_t t = std::stoll(time);
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
    // The signature, recomputed from the request's own user id and time.
    std::string sign = Md5Hex("1001" + kKey + time);
    for (char& c : sign) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Compares the raw target, which pins the order of the keys and their encoding; the decoded
    // parameters would show neither.
    EXPECT_EQ(seen[0].target, kOrderPath + "?action=CreatePayOrder&userid=1001&time=" + time + "&sign=" + sign +
                                  "&configid=7&paytype=wx&openid=abc&state=4&platformtype=2&firstpay=1");
    EXPECT_TRUE(log.Contains(LogLevel::Info, server.Url(seen[0].target)));
    EXPECT_FALSE(log.Contains(kKey)); // the key itself is never logged

    ASSERT_TRUE(manager->lastWxOrder);
    EXPECT_EQ(manager->lastWxOrder->appId, "wx1");
    EXPECT_EQ(manager->lastWxOrder->sign, "S");
    EXPECT_EQ(manager->lastWxOrder->orderId, "W-1");
    // The raw answer is logged as well as the fields read from it.
    EXPECT_TRUE(log.Contains(LogLevel::Info, R"({"appid":"wx1","sign":"S","OrderID":"W-1"})"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "appid=wx1"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "sign=S"));
}

TEST_F(PayManagerTest, AnOpenIdCannotChangeTheRequest) {
    struct Case {
        std::string openId, encoded;
    };
    const std::vector<Case> cases{
        {"a&state=9", "a%26state%3D9"},
        {"x y", "x%20y"},
        {"p+q", "p%2Bq"},
        {"100%", "100%25"},
        {"\xe5\xbe\xae\xe4\xbf\xa1", "%E5%BE%AE%E4%BF%A1"}, // non-ASCII
        {"#frag", "%23frag"},
        {"a/../b?c", "a%2F..%2Fb%3Fc"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].openId);
        // Left in place, the previous round's order would end the wait before this round's request
        // was answered.
        manager->lastWxOrder.reset();
        manager->Pay(1, 2, cases[i].openId, 3, 4, 5);
        ASSERT_TRUE(WaitForOutcome());
        const std::vector<SeenRequest> seen = server.Seen();
        // The server keeps requests from all rounds, so round i must bring the total to i + 1.
        ASSERT_EQ(seen.size(), i + 1);
        const SeenRequest& r = seen.back();
        EXPECT_EQ(r.path, kOrderPath);
        // The & that follows each value makes sure the match covers the whole encoded text and not
        // a mere prefix.
        EXPECT_THAT(r.target, HasSubstr("&paytype=wx&openid=" + cases[i].encoded + "&state=3&platformtype=4&"));
        // The server reads back exactly the value given, and exactly the order's keys, each once.
        EXPECT_EQ(r.params.find("openid")->second, cases[i].openId);
        // The keys come out sorted, with duplicates kept, so one exact list catches an extra, a
        // missing and a repeated key.
        std::vector<std::string> keys;
        for (const auto& [key, value] : r.params) keys.push_back(key);
        EXPECT_THAT(keys, ElementsAre("action", "configid", "firstpay", "openid", "paytype", "platformtype", "sign",
                                      "state", "time", "userid"));
    }
}

TEST_F(PayManagerTest, AlipayOrderHasNoOpenIdAndKeepsTheOrderId) {
    server.Answer(200, R"({"valid":"1","OrderID":"ZFB-42","msg":"ok"})");
    // Of the numbers, 1001 is the user id and 9 the config id; the closing 0, 1, 0 are state,
    // platform type and first pay, as the query below shows.
    manager->Pay("app", 1001, 9, "partner", "seller", "private", "subject", "body", "6.00", "https://n", 0, 1, 0);
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u); // the Alipay form logs nothing of its own
    const std::vector<SeenRequest> seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_THAT(seen[0].target, HasSubstr("&configid=9&paytype=zfb&state=0&platformtype=1&firstpay=0"));
    EXPECT_EQ(seen[0].params.count("openid"), 0u);
    ASSERT_TRUE(manager->lastAliOrder);
    // The trade number comes from the server's answer, while subject and amount are carried over
    // from the call.
    EXPECT_EQ(manager->lastAliOrder->out_trade_no, "ZFB-42");
    EXPECT_EQ(manager->lastAliOrder->subject, "subject");
    EXPECT_EQ(manager->lastAliOrder->total_amount, "6.00");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OrderID=ZFB-42"));
}

TEST_F(PayManagerTest, AnErrorPageIsReportedAndNotReadAsAnOrder) {
    // The body would scan as a valid order, so it is the status alone that must stop it from being
    // read.
    server.Answer(500, R"({"OrderID":"NOT-AN-ORDER"})");
    manager->Pay("app", 1001, 9, "p", "s", "k", "su", "b", "1", "n", 0, 1, 0);
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_FALSE(manager->lastAliOrder);
    EXPECT_EQ(LastLine(), R"(Pay order request failed: HTTP 500 Internal Server Error: {"OrderID":"NOT-AN-ORDER"})");
    // This is the form the scanner logs, with an equals sign. The error line quotes the JSON, with
    // a colon, and so doesn't match.
    EXPECT_FALSE(log.Contains("OrderID=NOT-AN-ORDER"));
}

TEST_F(PayManagerTest, ATransportErrorIsReported) {
    // The last character is cut from the refusing address so that the order path can follow it.
    // The change works after the manager was obtained because the settings are read when an order
    // is made.
    engine.GetServices().Get<AppConfig>().pay.baseUrl = test::RefusingUrl().substr(0, test::RefusingUrl().size() - 1);
    manager->Pay(1, 2, "o", 0, 0, 0);
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_FALSE(manager->lastWxOrder);
    EXPECT_THAT(LastLine(), HasSubstr("Pay order request failed: "));
    // One failure gives exactly one error line.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(PayManagerTest, WithoutAPayServerNothingIsSent) {
    // Empty settings hold neither an address nor a key.
    engine.GetServices().Get<AppConfig>().pay = {};
    manager->Pay(1001, 2, "o", 0, 0, 0);
    // The line is there as soon as the call returns, with no frame in between.
    EXPECT_EQ(LastLine(), "Pay order for user 1001 not requested: config.json sets no 'payServer.baseUrl' and "
                          "'payServer.signKey'");
    // Gives a request that was wrongly started some frames to go out before the server is checked.
    Frames(3);
    EXPECT_TRUE(server.Seen().empty());
}

// The code is cut at '|' and the second part must match a known result exactly.
// '|ERR_SENT_FAILED|more' has an empty first part and an extra third one and still counts, whereas
// a trailing space or lower case makes the code unknown, which is passed over without a line.
TEST_F(PayManagerTest, PayResultCodes) {
    struct Case {
        const char* code;
        const char* line; // nullptr: nothing logged
    };
    for (const Case& c : {
             Case{"wx|ERR_OK", "用户支付操作完成!"},
             Case{"wx|ERR_USER_CANCEL", "用户取消支付!"},
             Case{"|ERR_SENT_FAILED|more", "用户支付失败!"},
             Case{"wx|ERR_USER_CANCEL ", nullptr},
             Case{"ERR_OK", nullptr}, // no second part
             Case{"wx|", nullptr},
             Case{"wx|err_ok", nullptr},
             Case{"", nullptr},
         }) {
        SCOPED_TRACE(c.code);
        log.Clear();
        manager->PayCallBack(c.code);
        if (c.line) {
            ASSERT_EQ(log.Entries().size(), 1u);
            // Success is logged as a warning too, so the level doesn't tell the outcomes apart.
            EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
            EXPECT_EQ(log.Entries()[0].text, c.line);
        } else {
            EXPECT_TRUE(log.Entries().empty());
        }
    }
}

TEST_F(PayManagerTest, ScriptsReachEveryMember) {
    server.Answer(200, R"({"appid":"wxS"})");
    // The script host needs the game manager, so it is created before any Lua runs.
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    Frame(); // starts the script host
    // The port is known at run time, so the address is handed over as a Lua global, which the raw
    // string below can then use.
    Lua("base = '" + server.Url("") + "'");
    // Both forms of Pay are called under one name and told apart by their arguments. The request
    // task must stay idle until Run is called, so its started flag is read in between.
    Lua(R"(
        local pm = PayManager.Instance
        same = pm == PayManager.Instance
        pm:Pay(11, 2, "op", 0, 1, 0)
        pm:Pay("app", 12, 3, "p", "s", "k", "su", "b", "1", "n", 0, 1, 0)
        pm:IAP(1, "prod", "https://notify")
        pm:PayCallBack("x|ERR_OK")
        task = pm:NewUrlRequest(base .. "/ping?x=1")
        notRunYet = not task.started
        task:Run()
    )");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("notRunYet"), "true");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "用户支付操作完成!"));
    ASSERT_TRUE(RunUntil([&] {
        // Copies the task's state into a global on each round, because the test can read globals
        // but not the script's objects. Waiting for all three results matters, as the requests may
        // finish in any order.
        return manager->lastWxOrder && manager->lastAliOrder && State()->RunString("done = task.isDone", "=t") &&
               Global("done") == "true";
    }));
    EXPECT_EQ(manager->lastWxOrder->appId, "wxS");
    EXPECT_TRUE(log.Contains(LogLevel::Info, server.Url("/ping?x=1")));
    // A sorted collection, since the order of arrival isn't fixed.
    std::multiset<std::string> seen;
    for (const SeenRequest& r : server.Seen()) {
        // The ping carries neither parameter, so its entry is the bare path; the orders add user
        // id and pay type.
        auto user = r.params.find("userid");
        auto kind = r.params.find("paytype");
        seen.insert(r.path +
                    (user == r.params.end() || kind == r.params.end() ? "" : " " + user->second + " " + kind->second));
    }
    // The order paths sort before the ping because their second character is a slash, which comes
    // before 'p'.
    EXPECT_THAT(seen, ElementsAre(kOrderPath + " 11 wx", kOrderPath + " 12 zfb", "/ping"));
    // Two arguments fit neither form of Pay, so the script gets an error naming the method.
    EXPECT_THAT(ErrorOf("PayManager.Instance:Pay(1, 2)"), HasSubstr("Pay"));
}

} // namespace
