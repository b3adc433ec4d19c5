// GameUtils.NewHttpRequest as content uses it: a real script sets the request up and sends it to a loopback
// server through the desktop HTTP client; the completion function hears the end.
#include "support/CoreFixture.h"
#include "support/LoopbackHttpServer.h"

#include "backends/CurlHttpClient.h"
#include "core/GameMgr.h"

#include <httplib.h>

#include <atomic>
#include <functional>

namespace lumbera::test {
namespace {

// The scripts and the C++ side meet in Lua globals: the constructor sets `base` to the server's
// address, and the completion functions leave their findings in `heard`.
class NewHttpRequest : public CoreFixture {
protected:
    NewHttpRequest() {
        // The HTTP library answers on its own threads while the test steps frames, so the counter
        // is atomic.
        server.Routes().Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_content("hi " + req.get_param_value("who"), "text/plain");
        });
        server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            server.SendThenStall(res, 100, "0123456789");
        });
        server.Start();
        engine.GetServices().http.Wire(client);
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        // This step starts the script host, which the Lua call below needs.
        engine.Step(0.02);
        Lua("base = '" + server.Url("") + "'");
    }
    // C++ destroys the members of this class before the base that holds the engine. The service is
    // therefore pointed back at `http` in the body, while `client` still exists.
    ~NewHttpRequest() override {
        // This client goes before the engine; the fixture's idle one takes its place.
        engine.GetServices().http.Wire(http);
    }
    // False while the Lua global is nil, so setting `heard` to nil lets a test wait for another
    // answer.
    bool Heard() { return Global("heard").has_value(); }

    LoopbackHttpServer server;
    std::atomic<int> hits{0};
    // The client's events go through the engine's queue instead of running where the client raises
    // them. Being declared last, the client is also the first member destroyed, before the server
    // it talks to.
    CurlHttpClient client{[this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); }};
};

TEST_F(NewHttpRequest, TheScriptSetsUpAndSendsAGetAndHearsItsEndOnce) {
    // The request is created for an address without a route and then given the real one, so the
    // 200 below proves that the changed Uri was used.
    Lua(R"(
        calls = 0
        req = GameUtils.NewHttpRequest(base .. "/nowhere", function(r)
            calls = calls + 1
            heard = r.State .. " " .. r.StatusCode .. " " .. r.Text .. " " .. tostring(r == req) .. " " .. #r.Bytes
        end)
        before = req.State .. " " .. tostring(req.IsDone)
        req.Uri = base .. "/hello?who=lua"
    )");
    Frames(3);
    EXPECT_EQ(hits.load(), 0) << "nothing goes out before Send";
    EXPECT_EQ(Global("before"), "0 false");
    Lua("req:Send() sending = req.State");
    EXPECT_EQ(Global("sending"), "1");
    ASSERT_TRUE(RunUntil([&] { return Heard(); }));
    // A second completion call would arrive in these extra frames and raise `calls` above 1.
    Frames(3);
    // In order: state 2, status 200, the text "hi lua", the function's argument being the same
    // object as `req`, and 6 bytes, the length of "hi lua".
    EXPECT_EQ(Global("heard"), "2 200 hi lua true 6");
    EXPECT_EQ(Global("calls"), "1");
    EXPECT_EQ(hits.load(), 1);
    EXPECT_NE(ErrorOf("req:Send()").find("was sent already"), std::string::npos);
    EXPECT_NE(ErrorOf("req.Uri = base").find("cannot change once the request is sent"), std::string::npos);
}

TEST_F(NewHttpRequest, ServerAndTransferFailuresReachTheCompletionFunction) {
    struct Case {
        const char* what;
        std::string url;
        std::string expected; // state, status, text, whether an error message came
    };
    // A 404 still ends in state 2 without an error message, while a failed transfer ends in state
    // 3 with status 0. The two spaces in "3 0  true" enclose the empty text.
    const Case cases[] = {
        {"an error status is a finished request", server.Url("/missing"), "2 404 no such page false"},
        {"a refused connection", RefusingUrl(), "3 0  true"},
        {"a URL the client cannot fetch", "notaurl://x", "3 0  true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearing `heard`, the wait below would end at once on the previous case's
        // result.
        Lua("heard = nil GameUtils.NewHttpRequest('" + c.url + R"(', function(r)
            heard = r.State .. " " .. r.StatusCode .. " " .. r.Text .. " " .. tostring(r.Exception ~= "")
        end):Send())");
        ASSERT_TRUE(RunUntil([&] { return Heard(); }));
        EXPECT_EQ(Global("heard"), c.expected);
    }
}

TEST_F(NewHttpRequest, AnAbortedRequestHearsNothing) {
    Lua(R"(
        req = GameUtils.NewHttpRequest(base .. "/stall", function(r) heard = true end)
        req:Send()
    )");
    Frames(5);
    // The state is read between the two calls, so the second Abort meets a request already in
    // state 4.
    Lua("req:Abort() state = req.State req:Abort()");
    server.Release();
    // A late result gets these frames to reach the completion function, which would set `heard`.
    Frames(5);
    EXPECT_EQ(Global("state"), "4");
    EXPECT_EQ(Global("heard"), std::nullopt);
    // A request never sent has nothing to stop.
    Lua("local r = GameUtils.NewHttpRequest(base, function() end) r:Abort() idle = r.State");
    EXPECT_EQ(Global("idle"), "0");
}

} // namespace
} // namespace lumbera::test
