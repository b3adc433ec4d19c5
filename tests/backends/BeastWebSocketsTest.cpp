/*
 * Runs the WebSocket client against test servers on this machine, over real connections, plain and
 * with TLS. The factory posts each event to a queue, and the test's own thread runs them from
 * there while it waits, so `events` and `onEvent` need no lock and no handler runs between two
 * waits. A test usually opens a client, waits for a kind of event and then looks at what was
 * recorded on either side. To prove that nothing more follows, it first ends the factory and
 * drains the queue. The second fixture adds certificates, to test which servers are believed.
 */
#include "backends/BeastWebSockets.h"
#include "engine/core/MainThreadQueue.h"
#include "support/TestCertificates.h"
#include "support/TestPaths.h"
#include "support/WsTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace lumbera {
namespace {

using Kind = WebSocketEvent::Kind;
using testing::MakeSelfSignedCertificate;
using testing::MakeServerCertificate;
using testing::MakeTestCa;
using testing::PemIdentity;
using testing::RefusingUrl;
using testing::WsTestServer;
using namespace std::chrono_literals;

// An upper bound and not a pause: a wait ends as soon as its condition holds, so only a failing
// test takes this long.
constexpr auto kWaitLimit = 10s;

// On /proc/self/fd the count includes the descriptor opened for the listing itself, so results
// mean something only when compared with each other.
size_t CountEntries(const char* dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

class BeastWebSocketsTest : public ::testing::Test {
protected:
    std::unique_ptr<BeastWebSockets> MakeFactory(BeastWebSocketsOptions options = {}) {
        return std::make_unique<BeastWebSockets>(
            [this](std::function<void()> event) { queue.Post(std::move(event), "websocket event"); }, options);
    }

    void Open(const std::string& url) {
        client = factory->CreateClient();
        // The handler is set before Connect, so not even an early failure can go unseen.
        client->SetEventHandler([this](const WebSocketEvent& e) {
            // Recorded before onEvent runs, so the event counts even when onEvent destroys the
            // client.
            events.push_back(e);
            if (onEvent) {
                onEvent(e);
            }
        });
        client->Connect(url);
    }

    // Runs queued events on this thread until `done` holds or the time limit passes.
    bool RunUntil(const std::function<bool()>& done) {
        // One deadline for the whole wait; events that keep arriving do not extend it.
        const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
        while (!done()) {
            if (!queue.WaitUntil(deadline)) {
                // Time is up, but the condition is asked once more, so a result that came at the
                // last moment still counts.
                return done();
            }
            queue.Drain(
                [](std::string_view name, std::string_view error) { ADD_FAILURE() << name << " raised: " << error; });
        }
        return true;
    }

    // Counts everything recorded since `events` was last cleared, so an event that is already
    // there satisfies the wait at once. A test that opens several connections has to clear the
    // list in between.
    bool WaitFor(Kind kind, size_t count = 1) {
        return RunUntil([&] {
            return std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }) >=
                   static_cast<long>(count);
        });
    }

    // Every event the factory will ever send: its thread is joined first.
    void FinishFactory() {
        // The order matters: once the factory is gone nothing can be posted any more, so the drain
        // after it sees the last events. Draining first could miss one posted late. Errors raised
        // by handlers are ignored here, unlike in RunUntil.
        client.reset();
        factory.reset();
        queue.Drain([](std::string_view, std::string_view) {});
    }

    // Members are destroyed in reverse order, so the client goes first, then the factory, and the
    // queue it posts to goes last.
    MainThreadQueue queue;
    std::unique_ptr<BeastWebSockets> factory = MakeFactory();
    std::vector<WebSocketEvent> events;
    std::function<void(const WebSocketEvent&)> onEvent;
    std::unique_ptr<IWebSocketClient> client;
};

TEST_F(BeastWebSocketsTest, OpensAndEchoesBinaryByteExact) {
    WsTestServer server;
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Open));
    EXPECT_EQ(events[0].handshakeStatus, 101);
    EXPECT_TRUE(client->IsOpen());

    // More than 65535 bytes, beyond what the 16-bit length field of a WebSocket frame can state.
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The second term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte
        // 256 is 1792 + 1, which is 1 modulo 256. A lost or swapped block of 256 would therefore
        // show.
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    // A zero at the front would cut the message to nothing if it were handled as a C string
    // anywhere.
    bytes[0] = 0;
    client->SendBinary(bytes);
    ASSERT_TRUE(WaitFor(Kind::Binary));
    EXPECT_EQ(events.back().data, std::string(bytes.begin(), bytes.end()));
}

TEST_F(BeastWebSocketsTest, TextMessagesArriveAsText) {
    WsTestServer server;
    Open(server.Url());
    // Sent without waiting for Open. The two last characters take three bytes each in UTF-8, so a
    // length counted in characters would cut the text short.
    client->SendText("hello, 世界");
    ASSERT_TRUE(WaitFor(Kind::Text));
    EXPECT_EQ(events.back().data, "hello, 世界");
}

TEST_F(BeastWebSocketsTest, MessagesSentBeforeOpenGoOutInOrder) {
    WsTestServer server;
    Open(server.Url());
    for (int i = 0; i < 20; ++i) {
        // Length and letter both tell the position: message 3 is 3001 times 'd'. No event has been
        // run yet, so the client has to keep the messages until the connection is up.
        const std::string text(static_cast<size_t>(i) * 1000 + 1, static_cast<char>('a' + i));
        client->SendBinary(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    ASSERT_TRUE(WaitFor(Kind::Binary, 20));
    std::vector<WebSocketEvent> binaries;
    // The Open event is in the list as well, so the messages are picked out before they are
    // compared by index.
    std::copy_if(events.begin(), events.end(), std::back_inserter(binaries),
                 [](const auto& e) { return e.kind == Kind::Binary; });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(binaries[static_cast<size_t>(i)].data,
                  std::string(static_cast<size_t>(i) * 1000 + 1, static_cast<char>('a' + i)));
    }
}

TEST_F(BeastWebSocketsTest, ClientCloseSendsCodeAndReason) {
    WsTestServer server;
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Open));
    client->Close(4001, "bye now");
    // False right after Close, before the Closed event has arrived.
    EXPECT_FALSE(client->IsOpen());
    ASSERT_TRUE(WaitFor(Kind::Closed));
    EXPECT_EQ(events.back().closeCode, 4001);
    // The server notes the close on its own side, so the test waits for the connection to end
    // there before it reads the notes.
    ASSERT_TRUE(server.WaitEnded(1));
    ASSERT_EQ(server.Closes().size(), 1u);
    EXPECT_EQ(server.Closes()[0], std::make_pair(uint16_t{4001}, std::string("bye now")));
}

TEST_F(BeastWebSocketsTest, ServerCloseReportsCodeAndReason) {
    WsTestServer server;
    Open(server.Url());
    // The test server takes this text as an order to close with the given code, and the rest of
    // the line as the reason.
    client->SendText("close 4002 server says bye");
    ASSERT_TRUE(WaitFor(Kind::Closed));
    EXPECT_EQ(events.back().closeCode, 4002);
    EXPECT_EQ(events.back().data, "server says bye");
    EXPECT_FALSE(client->IsOpen());
}

TEST_F(BeastWebSocketsTest, RefusedConnectionIsOneErrorEvent) {
    const std::string url = RefusingUrl();
    Open(url);
    ASSERT_TRUE(WaitFor(Kind::Error));
    EXPECT_NE(events[0].data.find(url), std::string::npos) << events[0].data;
    EXPECT_NE(events[0].data.find("connecting failed"), std::string::npos) << events[0].data;
    EXPECT_EQ(events[0].handshakeStatus, 0) << "no response arrived";
    EXPECT_EQ(events[0].data.find("HTTP"), std::string::npos) << events[0].data;
    FinishFactory();
    // Error is the last word on a failed attempt: no Closed event follows it.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BeastWebSocketsTest, MalformedUrlIsOneErrorEvent) {
    // In turn: a scheme that is not WebSocket, no host, no host before a port, an empty port, port
    // 0, a port above 65535, a port that is not a number, an unclosed IPv6 bracket, and text after
    // the bracket.
    for (const char* url : {"http://127.0.0.1:1/", "ws://", "ws://:80/", "ws://host:/", "ws://host:0/",
                            "ws://host:65536/", "ws://host:8x/", "ws://[::1/", "wss://[::1]x/"}) {
        events.clear();
        Open(url);
        ASSERT_TRUE(WaitFor(Kind::Error)) << url;
        EXPECT_NE(events[0].data.find("cannot open the URL"), std::string::npos) << events[0].data;
    }
    FinishFactory();
    // The list is cleared for each URL, so this count speaks for the last one only.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BeastWebSocketsTest, OversizeMessageIsAnErrorAndACloseAtTheLimit) {
    struct Case {
        size_t size;
        bool fits;
    };
    // The limit is inclusive: 1024 bytes pass and one more does not.
    for (const Case c : {Case{1024, true}, Case{1025, false}}) {
        factory = MakeFactory({.maxMessageBytes = 1024});
        events.clear();
        WsTestServer server;
        Open(server.Url());
        // Asks the server for a binary message of that many bytes; it is the incoming size that is
        // limited here.
        client->SendText("big " + std::to_string(c.size));
        if (c.fits) {
            ASSERT_TRUE(WaitFor(Kind::Binary));
            EXPECT_EQ(events.back().data.size(), c.size);
            continue;
        }
        ASSERT_TRUE(WaitFor(Kind::Error));
        EXPECT_NE(events.back().data.find("larger than 1024 bytes"), std::string::npos) << events.back().data;
        EXPECT_FALSE(client->IsOpen());
        ASSERT_TRUE(server.WaitEnded(1));
        ASSERT_EQ(server.Closes().size(), 1u);
        // 1009 is the protocol's close code for a message that is too big, so the server learns
        // why the connection ended.
        EXPECT_EQ(server.Closes()[0].first, 1009);
        FinishFactory();
        EXPECT_EQ(events.size(), 2u) << "open, then the one error";
    }
}

TEST_F(BeastWebSocketsTest, SilentServerTimesOutTheHandshake) {
    // Far shorter than kWaitLimit, so a client that never gave up would fail the test instead of
    // hanging it. The error names the limit that was set.
    factory = MakeFactory({.handshakeTimeout = 200ms});
    WsTestServer server(WsTestServer::Mode::Silent);
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Error));
    EXPECT_NE(events[0].data.find("timed out after 200 ms"), std::string::npos) << events[0].data;
}

TEST_F(BeastWebSocketsTest, ClientDestroyedOrClosedInsideItsOwnHandler) {
    WsTestServer server;
    // Destroyed by its Open event while an echo is on its way.
    onEvent = [this](const WebSocketEvent& e) {
        if (e.kind == Kind::Open) {
            client.reset();
        }
    };
    Open(server.Url());
    // The client still exists here: handlers run only inside a wait, so the Open event that
    // destroys it comes later.
    client->SendText("after the end");
    ASSERT_TRUE(WaitFor(Kind::Open));
    EXPECT_EQ(client, nullptr);
    ASSERT_TRUE(server.WaitEnded(1));
    // 1001 means "going away", which is what the server gets when a client is destroyed without a
    // Close.
    EXPECT_EQ(server.Closes().at(0).first, 1001);

    // Closed by its first message, destroyed by its Closed event.
    events.clear();
    onEvent = [this](const WebSocketEvent& e) {
        if (e.kind == Kind::Text) {
            client->Close(1000, "done");
        } else if (e.kind == Kind::Closed) {
            client.reset();
        }
    };
    Open(server.Url());
    client->SendText("one");
    client->SendText("two");
    ASSERT_TRUE(WaitFor(Kind::Closed));
    EXPECT_EQ(client, nullptr);
    FinishFactory();
    // At least Open, one Text and Closed. The echo of "two" may or may not be delivered before the
    // close, so the count is not exact, but Closed must come last.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back().kind, Kind::Closed);
    EXPECT_EQ(events.back().closeCode, 1000);
}

TEST_F(BeastWebSocketsTest, DestroyingTheFactoryDropsItsConnections) {
    WsTestServer server;
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Open));
    // The client is kept on purpose, to show that the calls below do nothing once the factory is
    // gone.
    factory.reset();
    ASSERT_TRUE(server.WaitEnded(1));
    // The client outlives its factory harmlessly.
    client->SendText("nobody hears this");
    client->Close(1000, "");
    client->Connect(server.Url());
    client.reset();
    queue.Drain([](std::string_view, std::string_view) {});
    // Just the Open from before: losing the factory gives neither a Closed nor an Error event.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BeastWebSocketsTest, ManyCyclesLeaveNoThreadsOrFilesBehind) {
    WsTestServer server;
    // One server lives through all rounds, so `round` is also the number of connections it must
    // have seen end. An ASSERT that fails in here leaves only this call, not the test.
    const auto cycle = [&](size_t round) {
        events.clear();
        Open(server.Url());
        ASSERT_TRUE(WaitFor(Kind::Open));
        client->Close(1000, "");
        ASSERT_TRUE(WaitFor(Kind::Closed));
        client.reset();
        ASSERT_TRUE(server.WaitEnded(round));
    };
    cycle(1); // warms up whatever the first connection sets up once
    const size_t fds = CountEntries("/proc/self/fd");
    const size_t threads = CountEntries("/proc/self/task");
    for (size_t round = 2; round <= 40; ++round) {
        // The factory is replaced in rounds 4, 8 and so on up to 40. The last swap falls in the
        // last round, so the final counts are taken with a factory that has served one connection,
        // as the first counts were.
        if (round % 4 == 0) {
            factory = MakeFactory();
        }
        cycle(round);
    }
    EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
}

// A test authority in a CA file, and servers it signs or not.
class BeastWssTest : public BeastWebSocketsTest {
protected:
    // Members are initialised in the order they stand, and the later ones need the earlier: `ca`
    // signs `trusted`, and its certificate is written into `dir`.
    const PemIdentity ca = MakeTestCa("Lumbera test CA");
    const PemIdentity trusted = MakeServerCertificate(ca, {"DNS:localhost", "IP:127.0.0.1"});
    test::TempDir dir;
    const std::string caFile = dir.Write("ca.pem", ca.certPem).string();

    // The one event a refused attempt gives, after every event the factory will ever send.
    WebSocketEvent RefusedEvent(const std::string& url) {
        // Uses up the factory, so a caller needs a new one for each attempt. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        Open(url);
        EXPECT_TRUE(WaitFor(Kind::Error)) << url;
        FinishFactory();
        EXPECT_EQ(events.size(), 1u) << url;
        return events.empty() ? WebSocketEvent{} : events[0];
    }
};

TEST_F(BeastWssTest, ServerSignedByTheConfiguredCaOpensAndEchoes) {
    struct Case {
        const char* host;
        const char* serverName; // what the server saw as SNI: an address is sent as none
    };
    for (const Case c : {Case{"localhost", "localhost"}, Case{"127.0.0.1", ""}}) {
        SCOPED_TRACE(c.host);
        factory = MakeFactory({.caFile = caFile});
        EXPECT_EQ(factory->SetupError(), "");
        events.clear();
        WsTestServer server(trusted);
        Open(server.Url(c.host));
        ASSERT_TRUE(WaitFor(Kind::Open)) << (events.empty() ? "" : events[0].data);
        client->SendText("over tls");
        ASSERT_TRUE(WaitFor(Kind::Text));
        EXPECT_EQ(events.back().data, "over tls");
        EXPECT_EQ(server.ServerNames(), std::vector<std::string>{c.serverName});
        // Ends the connection while this round's server is still there.
        client.reset();
    }
}

TEST_F(BeastWssTest, CertificateThatDoesNotVerifyIsOneErrorEventAndNoOpen) {
    const PemIdentity selfSigned = MakeSelfSignedCertificate({"DNS:localhost", "IP:127.0.0.1"});
    const PemIdentity otherName = MakeServerCertificate(ca, {"DNS:other.example"});
    const PemIdentity nameOnly = MakeServerCertificate(ca, {"DNS:localhost"});
    struct Case {
        const char* what;
        // A reference, so the identities must outlive the table; they are locals of the test or
        // members of the fixture.
        const PemIdentity& identity;
        bool useCaFile;
        const char* host;
        const char* why;
    };
    // Each case fails for one reason: nobody known signed it, the signer is unknown to the store
    // in use, or the signer is known but the name does not match. The last shows that a
    // certificate for localhost does not cover 127.0.0.1.
    for (const Case& c : {
             Case{"self-signed, CA file", selfSigned, true, "127.0.0.1", "self-signed certificate"},
             Case{"self-signed, system store", selfSigned, false, "localhost", "self-signed certificate"},
             Case{"test CA unknown to the system store", trusted, false, "localhost", "unable to get local issuer"},
             Case{"another host's name", otherName, true, "localhost", "host name mismatch"},
             Case{"a name but not the address", nameOnly, true, "127.0.0.1", "host name mismatch"},
         }) {
        SCOPED_TRACE(c.what);
        BeastWebSocketsOptions options;
        if (c.useCaFile) {
            options.caFile = caFile;
        }
        factory = MakeFactory(options);
        events.clear();
        WsTestServer server(c.identity);
        const std::string url = server.Url(c.host);
        const WebSocketEvent event = RefusedEvent(url);
        EXPECT_EQ(event.kind, Kind::Error);
        const std::string head =
            "WebSocket " + url + ": the TLS handshake failed: certificate verify failed for host '" + c.host + "': ";
        EXPECT_TRUE(event.data.starts_with(head)) << event.data;
        EXPECT_NE(event.data.find(c.why), std::string::npos) << event.data;
        // The reason must fit on one line of a log.
        EXPECT_EQ(event.data.find('\n'), std::string::npos) << event.data;
        EXPECT_EQ(event.handshakeStatus, 0);
        EXPECT_EQ(server.Accepted(), 0u);
    }
}

TEST_F(BeastWssTest, UnverifiedPeerIsAcceptedOnlyWhenVerificationIsOff) {
    factory = MakeFactory({.verifyPeer = false});
    // Wrong in two ways, self-signed and made out to another host, so both checks must be off for
    // this to open.
    WsTestServer server(MakeSelfSignedCertificate({"DNS:other.example"}));
    Open(server.Url("localhost"));
    ASSERT_TRUE(WaitFor(Kind::Open)) << (events.empty() ? "" : events[0].data);
}

TEST_F(BeastWssTest, CaFileThatCannotBeLoadedIsASetupErrorAndTrustsNobody) {
    const std::string missing = (dir.Path() / "missing.pem").string();
    const std::string empty = dir.Write("empty.pem", "").string();
    const std::string notPem = dir.Write("not.pem", "-----BEGIN CERTIFICATE-----\nnot base64\n").string();
    struct Case {
        // A string of its own, since the folder's path is built as a temporary that a plain
        // pointer would not keep alive.
        std::string path;
        std::string why;
    };
    // An empty `why` asks only that some reason follows the fixed start of the message.
    for (const Case& c : {Case{missing, "No such file or directory"}, Case{empty, "the file is empty"},
                          Case{notPem, ""}, Case{dir.Path().string(), "it is a folder, not a file"}}) {
        SCOPED_TRACE(c.path);
        // A factory is made all the same; the failure shows in SetupError and in each later
        // attempt to connect.
        factory = MakeFactory({.caFile = c.path});
        const std::string head = "Cannot load the TLS CA file '" + c.path + "': ";
        EXPECT_TRUE(factory->SetupError().starts_with(head)) << factory->SetupError();
        EXPECT_GT(factory->SetupError().size(), head.size()) << "says why";
        if (!c.why.empty()) {
            EXPECT_EQ(factory->SetupError(), head + c.why);
        }
        // Not even the system store is trusted instead: the server the CA file was meant for is refused.
        events.clear();
        WsTestServer server(trusted);
        const WebSocketEvent event = RefusedEvent(server.Url("localhost"));
        EXPECT_NE(event.data.find("certificate verify failed for host 'localhost'"), std::string::npos) << event.data;
    }
}

} // namespace
} // namespace lumbera
