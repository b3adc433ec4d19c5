// HttpRequestMgr as scripts use it: real Lua in the real host, a real loopback server.
#include "HttpFixture.h"

#include "content/HttpRequestMgr.h"
#include "core/GameMgr.h"

#include <gmock/gmock.h>

using namespace lumbera;
using lumbera::test::HttpFixture;
using ::testing::HasSubstr;

namespace {

class HttpRequestMgrScript : public HttpFixture {
protected:
    // GameMgr must exist before the frame that starts the script host, and the Lua call needs that
    // host. The globals base and savePath carry the server's address and a file path into the
    // later script chunks.
    void SetUp() override {
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        Frame(); // starts the script host
        Lua("base = '" + server.Url("") + "' savePath = '" + (data.Path() / "script.bin").string() + "'");
    }
    // A global that is still nil has no value here, so this suits a global that a handler sets for
    // the first time. One that starts as an empty string needs its own condition, as seen does
    // below.
    bool WaitFor(const std::string& global) {
        return RunUntil([&] { return Global(global).has_value(); });
    }
};

// The locals a and b are also kept as the globals both_a and onlyB, because the later chunks must
// subtract the very same function values that were added.
TEST_F(HttpRequestMgrScript, HandlersCombineWithPlusAndGoWithMinus) {
    Lua(R"(
        local mgr = HttpRequestMgr.Instance
        same = mgr == HttpRequestMgr.Instance
        seen = ""
        local function a(id, txt) seen = seen .. "a" .. id .. "=" .. txt .. ";" end
        local function b(id) seen = seen .. "b" .. id .. ";" end
        onlyB = b
        both_a = a
        both = HttpRequestMgr_DelegateTextFinish(a) + b
        mgr.OnDownLoadTextFinish = both
        readBack = mgr.OnDownLoadTextFinish ~= nil
        mgr.OnDownLoadBytesFinish = HttpRequestMgr_DelegateBytesFinish(function(id, bytes) gotBytes = #bytes end)
        local function err(id, msg, code) errors = (errors or "") .. id .. ":" .. msg .. ":" .. code .. ";" end
        mgr.OnDownloadError = HttpRequestMgr_DelegateError(err)
        mgr.OnDownloadProgress = HttpRequestMgr_DelegateProgress(function(id, got, size) progress = math.floor(size) end)
        mgr.OnDownLoadFileFinish = HttpRequestMgr_DelegateFileFinish(function(id) fileDone = id end)
        first = mgr:CreateTextRequest(base .. "/text")
        second = mgr:CreateBytesRequest(base .. "/bytes")
        third = mgr:CreateTextRequest(base .. "/missing")
        fourth = mgr:CreateFileRequest(base .. "/file", savePath)
    )");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("readBack"), "true");
    EXPECT_EQ(Global("first"), "1");
    EXPECT_EQ(Global("fourth"), "4");
    // Four separate transfers have to end, in no fixed order, so each handler leaves its own trace
    // and the wait needs every one of them. seen starts as an empty string and is therefore
    // compared, not tested for presence.
    ASSERT_TRUE(
        RunUntil([&] { return Global("gotBytes") && Global("errors") && Global("fileDone") && Global("seen") != ""; }));
    // Both handlers ran for request 1, in the order they were added. The failed request 3 reached
    // neither of them.
    EXPECT_EQ(Global("seen"), "a1=h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c;b1;");
    EXPECT_EQ(Global("gotBytes"), "512");
    EXPECT_EQ(Global("errors"), "3:Not Found:404;");
    EXPECT_EQ(Global("fileDone"), "4");
    // The script floors the size, which keeps a fraction out of the text compared with 3145728.
    EXPECT_EQ(Global("progress"), std::to_string(3 << 20));

    // Taking b away leaves a; taking a function that is not in it changes nothing.
    Lua(R"(
        local mgr = HttpRequestMgr.Instance
        seen = ""
        mgr.OnDownLoadTextFinish = mgr.OnDownLoadTextFinish - onlyB - function() end
        fifth = mgr:CreateTextRequest(base .. "/text")
    )");
    ASSERT_TRUE(RunUntil([&] { return Global("seen") != ""; }));
    // Four requests came before, so this one is number 5; no b entry follows.
    EXPECT_EQ(Global("seen"), "a5=h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c;");
    // Subtracting the last function leaves nil, not an empty delegate.
    Lua("HttpRequestMgr.Instance.OnDownLoadTextFinish = HttpRequestMgr.Instance.OnDownLoadTextFinish - both_a "
        "cleared = HttpRequestMgr.Instance.OnDownLoadTextFinish == nil");
    EXPECT_EQ(Global("cleared"), "true");
}

// Ids run through the whole test: 1 fails and its handler raises, 2 is spent on the malformed URL,
// and 3 succeeds, which shows that the manager still works after both.
TEST_F(HttpRequestMgrScript, ErrorsOfHandlersAreLoggedAndBadUrlsRaise) {
    Lua(R"(
        local mgr = HttpRequestMgr.Instance
        mgr.OnDownloadError = HttpRequestMgr_DelegateError(function(id, msg, code) error("handler broke on " .. id) end)
        mgr.OnDownLoadTextFinish = HttpRequestMgr_DelegateTextFinish(function(id, txt) done = id end)
        failing = mgr:CreateTextRequest(base .. "/missing")
    )");
    ASSERT_TRUE(RunUntil([&] { return log.Contains("handler broke on 1"); }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "HttpRequestMgr: the OnDownloadError handler of request 1 raised"));
    EXPECT_THAT(ErrorOf("HttpRequestMgr.Instance:CreateTextRequest('no scheme here')"),
                HasSubstr("request 2: 'no scheme here' is not an absolute URL"));
    Lua("after = HttpRequestMgr.Instance:CreateTextRequest(base .. '/text')");
    EXPECT_EQ(Global("after"), "3");
    ASSERT_TRUE(WaitFor("done"));
    EXPECT_EQ(Global("done"), "3");
    // Neither the raising handler nor the rejected URL may leave an entry behind.
    EXPECT_EQ(HttpRequestMgr::Instance(engine).m_requestSave.size(), 0u);
}

// The new manager is kept in a global so that the stop, not garbage collection, is what silences
// it. Its handler is a plain function, assigned without a delegate wrapper.
TEST_F(HttpRequestMgrScript, SeparateManagerHasItsOwnCounterAndStops) {
    Lua(R"(
        local mine = HttpRequestMgr.New()
        distinct = mine ~= HttpRequestMgr.Instance
        mine.OnDownLoadTextFinish = function(id) late = id end
        local id = mine:CreateTextRequest(base .. "/text")
        firstId = id
        mine:StopRequest(id)
        mine:StopAllRequest()
        keep = mine
        HttpRequestMgr.Instance.OnDownLoadTextFinish = function(id) probe = id end
        HttpRequestMgr.Instance:CreateTextRequest(base .. "/text")
    )");
    EXPECT_EQ(Global("distinct"), "true");
    // Both managers count from 1 on their own.
    EXPECT_EQ(Global("firstId"), "1");
    ASSERT_TRUE(WaitFor("probe"));
    // The probe was requested after the stopped transfer, so by its end a report that slipped
    // through would have had its chance to set late.
    EXPECT_EQ(Global("late"), std::nullopt);
}

} // namespace
