/*
 * Runs CurlHttpClient against servers on the loopback interface and checks which callbacks a
 * request produces and in what order. The client is given a function that posts its events to a
 * MainThreadQueue, so callbacks run on the test thread while it drains that queue, and a Record
 * needs no lock. Fetch covers the usual path: it starts a Get whose callbacks write into a Record,
 * then drains until the Record ends in "complete" or "error". Tests that need other options
 * replace the fixture's client before they start a request.
 */
#include "backends/CurlHttpClient.h"
#include "engine/core/MainThreadQueue.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"
#include "support/TestPaths.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace lumbera {
namespace {

using namespace std::chrono_literals;
using Kind = HttpError::Kind;

// An upper bound for one wait, not a delay: RunUntil returns as soon as its condition holds. Keep
// it above the time-outs a test sets, such as the 1 s stall limit, or the wait ends before the
// error arrives.
constexpr auto kWaitLimit = 20s;

// The routes these tests fetch; handlers that hold a response wait until the server stops.
class LoopbackServer : public test::LoopbackHttpServer {
public:
    // Registers the routes first and starts the server last, so no request meets a half-filled
    // route table. `big` is initialised before this body runs, so handlers may use it from the
    // first request on.
    LoopbackServer() {
        httplib::Server& routes = Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            // The length is explicit because the text holds a NUL: 5 + 1 + 5 + 1 = 12 bytes.
            // Without it the string would end after "hello".
            res.set_content(std::string("hello\0world\xff", 12), "application/octet-stream");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        routes.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("it broke", "text/plain");
        });
        routes.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(big, "application/octet-stream");
        });
        // Each hop redirects to the next lower number until 0 answers, so /hop/N costs exactly N
        // redirects: /hop/2 leads to /hop/1, then to /hop/0.
        routes.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("landed", "text/plain");
            } else {
                res.set_redirect("/hop/" + std::to_string(left - 1));
            }
        });
        // Answers with the client's own port. Two requests over one connection therefore get the
        // same body, which is how the connection-sharing test sees reuse.
        routes.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        // Announces 1 MiB, sends a little, then closes the connection.
        routes.Get("/drop",
                   [](const httplib::Request&, httplib::Response& res) { SendThenDrop(res, 1u << 20, "partial"); });
        // Sends a little, then nothing until the server stops.
        routes.Get("/stall",
                   [this](const httplib::Request&, httplib::Response& res) { SendThenStall(res, 100, "0123456789"); });
        // Streams without end while the client reads.
        routes.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Returning the result of write lets the stream finish: once the client is gone the
            // write fails, and a false result makes httplib end the response.
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'e');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        Start();
    }
    // Stops here rather than leaving it to the base class, because `big` is destroyed before the
    // base destructor runs and a handler may still be reading it.
    ~LoopbackServer() { Stop(); }

    // At 8 MiB this exceeds both queue limits used by the large-body test, so the body cannot fit
    // in the queue at once.
    const std::string big = test::PatternBytes(8u << 20);
};

// Everything one request reported, in order.
struct Record {
    std::vector<std::string> order; // "head", "body", "progress", "complete", "error"
    int status = 0;
    std::string message;
    std::string body;
    // Kept separately because appending to `body` loses the borders between fragments.
    size_t largestFragment = 0;
    std::vector<std::pair<uint64_t, std::optional<uint64_t>>> progress;
    std::vector<HttpError> errors;
    // Looks only at the last entry, so an event that arrived after the end would turn this false
    // again.
    bool Ended() const { return !order.empty() && (order.back() == "complete" || order.back() == "error"); }
};

class CurlHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { client = MakeClient({}); }

    // The posting function captures the fixture, so the queue must outlive each client made here.
    std::unique_ptr<CurlHttpClient> MakeClient(CurlHttpClientOptions options) {
        return std::make_unique<CurlHttpClient>(
            [this](std::function<void()> event) { queue.Post(std::move(event), "HTTP event"); }, options);
    }

    // Builds callbacks that log into `r` by reference, so `r` must stay alive and in place while
    // they can still run. `after` is called with the event's name once the event is recorded,
    // which lets a test abort or destroy the client from inside a callback.
    HttpRequestCallbacks Recording(Record& r, std::function<void(const std::string&)> after = {}) {
        auto note = [&r, after](const std::string& what) {
            r.order.push_back(what);
            if (after) after(what);
        };
        HttpRequestCallbacks c;
        // The fields are set before note runs, so `after` sees a Record that already includes this
        // event.
        c.onHead = [&r, note](int status, const std::string& message) {
            r.status = status;
            r.message = message;
            note("head");
        };
        c.onBody = [&r, note](std::string_view fragment) {
            r.body.append(fragment);
            r.largestFragment = std::max(r.largestFragment, fragment.size());
            note("body");
        };
        c.onProgress = [&r, note](uint64_t received, std::optional<uint64_t> total) {
            r.progress.emplace_back(received, total);
            note("progress");
        };
        c.onComplete = [note] { note("complete"); };
        c.onError = [&r, note](const HttpError& e) {
            r.errors.push_back(e);
            note("error");
        };
        return c;
    }

    // Runs queued events on this thread until `done` holds or the time limit passes.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
        // One deadline covers the whole loop, so a steady flow of events cannot extend the limit.
        const auto deadline = MainThreadQueue::Clock::now() + limit;
        while (!done()) {
            // A wait that ends without events still gets a last look at the condition.
            if (!queue.WaitUntil(deadline)) return done();
            // An exception from a callback becomes a test failure here. A test that expects one
            // must drain the queue itself.
            queue.Drain(
                [](std::string_view name, std::string_view error) { ADD_FAILURE() << name << " raised: " << error; });
        }
        return true;
    }

    Record Fetch(const std::string& url) {
        Record r;
        client->Get(url, Recording(r));
        EXPECT_TRUE(RunUntil([&] { return r.Ended(); })) << url;
        return r;
    }

    // Members are destroyed in reverse order: the client goes first, while the queue it posts to
    // and the server it talks to still exist.
    LoopbackServer server;
    MainThreadQueue queue;
    std::unique_ptr<CurlHttpClient> client;
};

TEST_F(CurlHttpClientTest, ResponsesArriveWithStatusMessageAndExactBody) {
    struct Case {
        std::string path;
        int status;
        std::string message;
        std::string body;
    };
    const Case cases[] = {
        {"/hello", 200, "OK", std::string("hello\0world\xff", 12)},
        {"/missing", 404, "Not Found", "no such page"},
        {"/fail", 500, "Internal Server Error", "it broke"},
        {"/hop/5", 200, "OK", "landed"}, // five redirects are followed
    };
    // HTTP error statuses count as complete responses: 404 and 500 must end in "complete" with
    // their body and no HttpError.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Record r = Fetch(server.Url(c.path));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.body, c.body);
        EXPECT_TRUE(r.errors.empty());
        ASSERT_FALSE(r.order.empty());
        // For /hop/5 this also holds the final status and body to the landing page, not to one of
        // the redirects.
        EXPECT_EQ(r.order.front(), "head");
        EXPECT_EQ(r.order.back(), "complete");
        ASSERT_FALSE(r.progress.empty());
        EXPECT_EQ(r.progress.back().first, c.body.size());
    }
}

TEST_F(CurlHttpClientTest, LargeBodyStreamsInBoundedFragmentsInOrderWithRisingProgress) {
    // The small queue limit makes the transfer pause and resume while this thread lags behind.
    for (size_t maxQueued : {size_t(4u << 20), size_t(64u << 10)}) {
        SCOPED_TRACE(maxQueued);
        CurlHttpClientOptions options;
        options.maxQueuedBytes = maxQueued;
        // The new client is built before the assignment destroys the old one, so both exist for a
        // moment.
        client = MakeClient(options);
        Record r = Fetch(server.Url("/big"));
        ASSERT_EQ(r.order.back(), "complete");
        EXPECT_EQ(r.body.size(), server.big.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two 8 MiB strings.
        EXPECT_TRUE(r.body == server.big) << "body differs";
        EXPECT_LE(r.largestFragment, size_t(1u << 20));
        // Follows from the bound above: 8 MiB in fragments of at most 1 MiB needs at least 8 of
        // them.
        EXPECT_GE(std::count(r.order.begin(), r.order.end(), "body"), 8);
        uint64_t last = 0;
        // Received counts may repeat but never fall, and the total is known from the first report
        // because the server announces the length.
        for (const auto& [received, total] : r.progress) {
            EXPECT_GE(received, last);
            last = received;
            EXPECT_EQ(total, std::optional<uint64_t>(server.big.size()));
        }
        EXPECT_EQ(last, server.big.size());
    }
}

TEST_F(CurlHttpClientTest, FailuresEndInOneErrorWithKindAndCode) {
    const std::string refusing = test::RefusingUrl();
    CurlHttpClientOptions options;
    // Short, so that /stall fails long before kWaitLimit.
    options.stallTimeout = 1s;
    client = MakeClient(options);
    struct Case {
        std::string url;
        Kind kind;
        int code; // -1: any
    };
    const Case cases[] = {
        {refusing, Kind::Socket, ECONNREFUSED},
        {server.Url("/drop"), Kind::Socket, -1},
        {server.Url("/stall"), Kind::TimedOut, -1},
        {server.Url("/hop/6"), Kind::Other, -1}, // one redirect too many
        {"not a url", Kind::Other, -1},
        {"file:///etc/passwd", Kind::Other, -1}, // only http and https are fetched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Record r = Fetch(c.url);
        // Exactly one error, and it comes last. Earlier events are allowed, since /drop and /stall
        // send some bytes before they fail.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.order.back(), "error");
        EXPECT_EQ(r.errors[0].kind, c.kind);
        if (c.code >= 0) {
            EXPECT_EQ(r.errors[0].code, c.code);
        }
        // Even where the exact code is left open, it must not be zero.
        EXPECT_NE(r.errors[0].code, 0);
        EXPECT_NE(r.errors[0].message.find(c.url), std::string::npos) << r.errors[0].message;
    }
}

TEST_F(CurlHttpClientTest, AbortMidTransferStopsEveryCallback) {
    Record aborted;
    HttpRequestId id = 0;
    bool abortedOnce = false;
    // The callback reads `id` by reference. That works because callbacks run only while the queue
    // is drained, which starts after Get has returned and `id` is set.
    id = client->Get(server.Url("/endless"), Recording(aborted, [&](const std::string& what) {
                         if (what == "body" && !abortedOnce) {
                             abortedOnce = true;
                             client->Abort(id);
                         }
                     }));
    ASSERT_TRUE(RunUntil([&] { return abortedOnce; }));
    const size_t seen = aborted.order.size();
    // A later request's end means the worker has moved past everything the aborted one could still post.
    Record after = Fetch(server.Url("/hello"));
    EXPECT_EQ(after.order.back(), "complete");
    EXPECT_EQ(aborted.order.size(), seen);
    client->Abort(id); // again: nothing
    // An id that this test never received from Get must be ignored as well.
    client->Abort(12345);
}

TEST_F(CurlHttpClientTest, SequentialRequestsToOneHostShareTheConnection) {
    Record first = Fetch(server.Url("/port"));
    Record second = Fetch(server.Url("/port"));
    // Without this check, two failed requests with equal bodies would pass as a shared connection.
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body, second.body);
}

TEST_F(CurlHttpClientTest, DestroyingTheClientInsideACallbackIsSafeAndSilencesTheRest) {
    Record r;
    Record other;
    // A second transfer is in flight, so destroying the client has to silence a request other than
    // the one whose callback is running.
    client->Get(server.Url("/endless"), Recording(other));
    client->Get(server.Url("/big"), Recording(r, [&](const std::string& what) {
                    if (what == "head") client.reset();
                }));
    // The condition is tested only between drains, so the drain in which the client died has
    // finished by now.
    ASSERT_TRUE(RunUntil([&] { return client == nullptr; }));
    const size_t seenR = r.order.size();
    const size_t seenOther = other.order.size();
    // Runs whatever was still queued; neither Record may grow from it.
    queue.Drain([](std::string_view, std::string_view) {});
    EXPECT_EQ(r.order.size(), seenR);
    EXPECT_EQ(other.order.size(), seenOther);
    EXPECT_EQ(r.order, std::vector<std::string>{"head"});
}

TEST_F(CurlHttpClientTest, ACallbackThatRaisesCostsTheOthersNothing) {
    // A small response's events arrive together; the head's error must not swallow the body and the end.
    Record r;
    HttpRequestCallbacks c = Recording(r);
    // Replaces the recording handler, which is why "head" is missing from the expected order
    // below.
    c.onHead = [](int, const std::string&) { throw std::runtime_error("head handler broke"); };
    client->Get(server.Url("/hello"), std::move(c));
    std::vector<std::string> raised;
    const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
    // Drains by hand because RunUntil would report the expected exception as a failure.
    while (!r.Ended() && queue.WaitUntil(deadline))
        queue.Drain([&](std::string_view, std::string_view error) { raised.emplace_back(error); });
    EXPECT_EQ(r.order, (std::vector<std::string>{"body", "progress", "complete"}));
    EXPECT_EQ(r.body, std::string("hello\0world\xff", 12));
    EXPECT_EQ(raised, std::vector<std::string>{"head handler broke"});
}

// An https server with a certificate for 127.0.0.1 signed by a test authority made here.
class TlsServer : public test::LoopbackHttpServer {
public:
    explicit TlsServer(const test::TempDir& dir,
                       const testing::PemIdentity& ca = testing::MakeTestCa("Lumbera test CA"))
        : LoopbackHttpServer(MakeServer(dir, ca)), caFile_(dir.Write("ca.pem", ca.certPem).string()) {
        Routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("over tls", "text/plain");
        });
        Start();
    }
    const std::string& CaFile() const { return caFile_; }

private:
    // Static because it runs while the base class is being constructed, before this object's
    // members exist. The certificate and key go to disk since SSLServer takes file paths.
    static std::unique_ptr<httplib::Server> MakeServer(const test::TempDir& dir, const testing::PemIdentity& ca) {
        // The client connects by address, so the certificate must name the IP for verification to
        // succeed.
        const testing::PemIdentity id = testing::MakeServerCertificate(ca, {"IP:127.0.0.1"});
        const std::string cert = dir.Write("server.pem", id.certPem).string();
        const std::string key = dir.Write("server-key.pem", id.keyPem).string();
        return std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    }

    std::string caFile_;
};

TEST_F(CurlHttpClientTest, HttpsIsTrustedOnlyUnderTheConfiguredAuthority) {
    test::TempDir dir;
    TlsServer tls(dir);
    CurlHttpClientOptions options;
    options.caFile = tls.CaFile();
    client = MakeClient(options);
    Record ok = Fetch(tls.Url("/hello"));
    EXPECT_EQ(ok.order.back(), "complete");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "over tls");

    // Another authority, unrelated to the server's certificate.
    options.caFile = dir.Write("other-ca.pem", testing::MakeTestCa("Unrelated CA").certPem).string();
    // A new client also means no connection left over from the trusted one, so the handshake has
    // to happen again.
    client = MakeClient(options);
    Record refused = Fetch(tls.Url("/hello"));
    ASSERT_EQ(refused.errors.size(), 1u);
    // No "head" comes first: verification fails during the handshake, before any HTTP response
    // exists.
    EXPECT_EQ(refused.order, std::vector<std::string>{"error"});
    EXPECT_EQ(refused.errors[0].kind, Kind::Other);
    EXPECT_NE(refused.errors[0].message.find(tls.Url("/hello")), std::string::npos) << refused.errors[0].message;
}

TEST_F(CurlHttpClientTest, ConnectTimeOutEndsAConnectThatGetsNoAnswer) {
    // A listener whose accept queue is full: the kernel drops further connection requests unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero here, so the kernel picks a free one; getsockname reads it back for
    // the URL.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    // With a backlog of 0 this single connection fills the queue. It succeeds without an accept
    // call, and `filler` must stay open until the client's attempt has ended.
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), length), 0);
    CurlHttpClientOptions options;
    options.connectTimeout = 300ms;
    client = MakeClient(options);
    Record r;
    client->Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", Recording(r));
    // Well before the default time-out of 15 s: the option reached the transfer.
    EXPECT_TRUE(RunUntil([&] { return r.Ended(); }, 10s));
    ::close(filler);
    ::close(listener);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].kind, Kind::ConnectTimedOut);
}

} // namespace
} // namespace lumbera
