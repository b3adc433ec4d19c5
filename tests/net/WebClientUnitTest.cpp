/*
 * Checks a single WebSocket connection: how it builds its address, frames packets, and tells a
 * failed connect from a lost connection. The outcome of BeginConnect arrives through the callback
 * passed to it, while a loss after that goes to the separate socket error callback, so the tests
 * count the two apart. Most tests talk to a loopback server; those about unusual event orders
 * replace the backend with a scripted one and fire events by hand. The last test repeats connect
 * and close to see that threads and file descriptors do not pile up.
 */
#include "net/WebClientUnit.h"
#include "net/IPv6SupportMidleware.h"
#include "net/NetFixture.h"
#include "net/enSocketType.h"
#include "platform_if/WebSocketClient.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace lumbera;
using State = WebClientUnit::ConnectState;

namespace {

using Bytes = std::vector<uint8_t>;

// The scheme depends on the host text alone: ".com" or ".net" with its dot, anywhere and in lower
// case, gives wss, and anything else gives ws. So "a.com.cn" uses TLS while "comnet", which has no
// dot, does not.
TEST(WebClientUnitUri, TlsForHostsNamingComOrNet) {
    struct Case {
        const char* host;
        int32_t port;
        const char* uri;
    };
    const Case cases[] = {
        {"login.example.com", 9009, "wss://login.example.com:9009"},
        {"game.network.cn", 1, "wss://game.network.cn:1"}, // ".net" anywhere in the name
        {"a.com.cn", 2, "wss://a.com.cn:2"},
        {"10.0.0.3", 8003, "ws://10.0.0.3:8003"},
        {"LOGIN.EXAMPLE.COM", 9009, "ws://LOGIN.EXAMPLE.COM:9009"}, // the test is case-sensitive
        {"comnet", 80, "ws://comnet:80"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebClientUnit::ServerUri(c.host, c.port), c.uri) << c.host;
}

// Both outputs start with wrong values, so the test proves that getIPType overwrites them. The
// host comes back as the same text, not resolved to an address.
TEST(IPv6SupportMidleware, HandsTheHostBackOverIPv4) {
    Log log;
    EXPECT_EQ(IPv6SupportMidleware::GetIPv6("10.0.0.2", "16090"), "10.0.0.2&&ipv4");
    std::string host = "stale";
    AddressFamily family = AddressFamily::InterNetworkV6;
    IPv6SupportMidleware::getIPType("login.example.com", "9009", host, family, log);
    EXPECT_EQ(host, "login.example.com");
    EXPECT_EQ(family, AddressFamily::InterNetwork);
}

// Holds one unit whose socket type is Bank, with packets and losses recorded through its
// callbacks. BeginConnect results are counted separately by Counting.
class WebClientUnitTest : public test::NetFixture {
protected:
    WebClientUnitTest() {
        unit->SetCbOnReceiveProto([this](const PacketInfo& p) { received.push_back(p); });
        unit->SetSocketErrorCallBack([this](WebClientUnit&) { ++errors; });
    }

    // Reads isConnect() during the callback, because the state seen by the caller at that moment
    // is what counts, not the state once the test looks.
    WebClientUnit::UnitCallback Counting() {
        return [this](WebClientUnit& u) {
            ++results;
            resultOpen = u.isConnect();
        };
    }
    // Leaves results at 1, so a test that connects again has to wait for 2. The helper returns
    // void because the ASSERT macros leave a function with a plain return.
    void Connect() {
        unit->BeginConnect("127.0.0.1", server.Port(), Counting());
        ASSERT_TRUE(WaitFor([&] { return results > 0; }));
        ASSERT_TRUE(unit->isConnect());
        ASSERT_EQ(unit->State(), State::ConnectSuccess);
    }

    std::shared_ptr<WebClientUnit> unit = std::make_shared<WebClientUnit>(engine, SocketType_Bank);
    std::vector<PacketInfo> received;
    int results = 0;
    bool resultOpen = false;
    int errors = 0;
};

// The wire carries only the command id and the payload. The time stamp 99 and the Login type given
// to SendPacket are lost on the way, and the receiving unit fills in 0 and its own type.
TEST_F(WebClientUnitTest, PacketsGoOutByteExactAndComeBackSplit) {
    struct Case {
        int32_t cmd;
        std::optional<Bytes> payload;
        Bytes wire;
    };
    // The id is a 32-bit little-endian number: 258 is 0x0102 and goes out as 02 01 00 00, and -2
    // in two's complement as FE FF FF FF. A missing payload and an empty one both produce just
    // these four bytes, which is why the echo cannot tell them apart.
    const std::vector<Case> cases = {
        {258, Bytes{0xAA}, {0x02, 0x01, 0x00, 0x00, 0xAA}},
        {1, std::nullopt, {0x01, 0x00, 0x00, 0x00}},
        {-2, Bytes{}, {0xFE, 0xFF, 0xFF, 0xFF}},
        {5, std::nullopt, {0x05, 0x00, 0x00, 0x00}},
    };
    Connect();
    for (const Case& c : cases) unit->SendPacket(PacketInfo(c.cmd, 99, c.payload, SocketType_Login));
    // Waits for the last echo first; by then the server has received each message, and its record
    // can be compared by index in sending order.
    ASSERT_TRUE(WaitFor([&] { return received.size() == cases.size(); }));

    const std::vector<Bytes> wire = server.ReceivedBinary();
    ASSERT_EQ(wire.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(wire[i], cases[i].wire) << cases[i].cmd;
        // The echo: the unit's own socket type, time stamp 0, a payload always present.
        EXPECT_EQ(received[i].CmdID, cases[i].cmd);
        EXPECT_EQ(received[i].TimeStamp, 0);
        EXPECT_EQ(received[i].SocketType, SocketType_Bank);
        ASSERT_TRUE(received[i].PacketBytes.has_value());
        EXPECT_EQ(*received[i].PacketBytes, cases[i].payload.value_or(Bytes{}));
    }
}

// Calls the parser directly, without a connection. Three bytes cannot hold the four-byte command
// id, so nothing reaches the packet callback; the 3 at the end of the log line is the value of the
// Bank type.
TEST_F(WebClientUnitTest, MessageTooShortForACommandIdIsLoggedAndDropped) {
    unit->DeserializePacket({1, 2, 3});
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Dropped a message of 3 bytes on socket type 3"));
}

// Packets travel as binary messages. A text message is written to the log, does not reach the
// packet callback and leaves the connection open.
TEST_F(WebClientUnitTest, TextMessageIsOnlyLogged) {
    Connect();
    server.Broadcast("text hello there");
    ASSERT_TRUE(WaitFor([&] { return log.Contains("Text Message received from server: hello there"); }));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(unit->isConnect());
}

// The error event only sets ConnectError. The next Update reports it and resets the state to None,
// and that reset is what keeps a second Update from reporting the same loss again.
TEST_F(WebClientUnitTest, ErrorOnAnEstablishedConnectionIsReportedByTheNextUpdate) {
    Connect();
    server.Broadcast("drop");
    ASSERT_TRUE(WaitFor([&] { return log.Contains("WebSocket onError: "); }));
    EXPECT_EQ(unit->State(), State::ConnectError);
    EXPECT_EQ(errors, 0);
    unit->Update();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(unit->State(), State::None);
    EXPECT_FALSE(unit->isConnect());
    unit->Update();
    EXPECT_EQ(errors, 1);
}

// No Update call is needed here: the closed event itself reports the loss. The unit also frees its
// pool entry and drops its pointer to it, so another unit can take the address.
TEST_F(WebClientUnitTest, ServerCloseMidSessionReportsTheLossAtOnce) {
    auto entry = std::make_shared<IPInfo>(0, "127.0.0.1", Port());
    unit->BeginConnect(entry, Counting());
    ASSERT_TRUE(WaitFor([&] { return results > 0; }));
    ASSERT_TRUE(entry->ipUsed);
    server.Broadcast("close 4001 going down");
    ASSERT_TRUE(WaitFor([&] { return errors > 0; }));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "WebSocket Closed! code4001, going down"));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(unit->State(), State::None);
    EXPECT_FALSE(entry->ipUsed);
    EXPECT_EQ(unit->socketGroupIPInfo, nullptr);
}

// A refused connection was never established, so it goes to the connect callback once, with
// isConnect() false, and not to the socket error callback.
TEST_F(WebClientUnitTest, RefusedConnectIsOneFailedResult) {
    unit->BeginConnect("127.0.0.1", std::stoi(RefusingPort()), Counting());
    ASSERT_TRUE(WaitFor([&] { return results > 0; }));
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(resultOpen);
    EXPECT_EQ(unit->State(), State::ConnectFail);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "WebSocket onError: "));
    EXPECT_EQ(errors, 0);
}

// An unusable host or port fails synchronously, which is why results is checked without waiting.
// Reusing one unit throughout also shows that ConnectFail does not block the next BeginConnect.
TEST_F(WebClientUnitTest, BadHostFailsBeforeBeginConnectReturnsAndBadPortThrows) {
    for (const char* host : {"", "bad host", "a/b", "x:1"}) {
        results = 0;
        unit->BeginConnect(host, 80, Counting());
        EXPECT_EQ(results, 1) << host;
        EXPECT_EQ(unit->State(), State::ConnectFail) << host;
    }
    results = 0;
    // 70000 lies above 65535, the largest TCP port. It takes the same route as a bad host: one
    // failed result and no exception.
    unit->BeginConnect("127.0.0.1", 70000, Counting());
    EXPECT_EQ(results, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "连接服务器失败!!!"));

    // A port text that is not a number is different: it throws, and it does so without leaving the
    // entry marked as used or attached to the unit.
    auto entry = std::make_shared<IPInfo>(0, "127.0.0.1", "80x");
    EXPECT_THROW(unit->BeginConnect(entry, Counting()), std::invalid_argument);
    EXPECT_FALSE(entry->ipUsed);
    EXPECT_EQ(unit->socketGroupIPInfo, nullptr);
}

// The first connection was made from a plain host and port and holds no entry. BeginConnect on the
// open unit takes the new entry at once, before the new connection is up, and the server sees the
// old connection end.
TEST_F(WebClientUnitTest, ReconnectOnAnOpenUnitClosesTheOldConnection) {
    Connect();
    auto entry = std::make_shared<IPInfo>(0, "127.0.0.1", Port());
    unit->BeginConnect(entry, Counting());
    EXPECT_TRUE(entry->ipUsed);
    EXPECT_EQ(unit->socketGroupIPInfo, entry);
    ASSERT_TRUE(server.WaitEnded(1));
    ASSERT_TRUE(WaitFor([&] { return results == 2; }));
    EXPECT_TRUE(unit->isConnect());
}

// Event orders the loopback backend never produces (a closed event before the open one, an event of a client
// already let go), played by a stand-in for the WebSocket backend.
class ScriptedWebSockets : public IWebSocketFactory {
public:
    // Shared between the factory and its client, so the handler and the sent data can still be
    // reached after the unit has destroyed the client.
    struct Record {
        std::string url;
        IWebSocketClient::EventHandler handler;
        bool open = false;
        std::vector<Bytes> sent;
    };
    // Records are appended in creation order, so the number passed to Fire is the number of the
    // connect attempt, starting at 0.
    std::unique_ptr<IWebSocketClient> CreateClient() override {
        made.push_back(std::make_shared<Record>());
        return std::make_unique<Client>(made.back());
    }
    // Runs the event through the handler the client was given, even after the client has gone.
    void Fire(size_t client, WebSocketEvent::Kind kind, std::string data = {}, uint16_t code = 0) {
        // The reference stays valid if the handler creates another client: growing the vector
        // moves the shared pointers, not the records. An index with no client throws.
        Record& r = *made.at(client);
        // The open flag changes before the handler runs, so a handler that asks IsOpen() gets an
        // answer that fits the event.
        if (kind == WebSocketEvent::Kind::Open) r.open = true;
        if (kind == WebSocketEvent::Kind::Closed || kind == WebSocketEvent::Kind::Error) r.open = false;
        WebSocketEvent e;
        e.kind = kind;
        e.data = std::move(data);
        e.closeCode = code;
        // Works on a copy, so the function being run survives even if the record's handler is
        // replaced during the call.
        const auto handler = r.handler;
        handler(e);
    }
    std::vector<std::shared_ptr<Record>> made;

private:
    // Passes each call on to the record and does no networking. Close only clears the open flag
    // and raises no closed event; a test that needs one has to fire it.
    struct Client : IWebSocketClient {
        explicit Client(std::shared_ptr<Record> r) : record(std::move(r)) {}
        void SetEventHandler(EventHandler h) override { record->handler = std::move(h); }
        void Connect(std::string_view url) override { record->url = url; }
        bool IsOpen() const override { return record->open; }
        void SendBinary(std::span<const uint8_t> b) override { record->sent.emplace_back(b.begin(), b.end()); }
        void SendText(std::string_view) override {}
        void Close(uint16_t, std::string_view) override { record->open = false; }
        std::shared_ptr<Record> record;
    };
};

// Runs a unit on the scripted backend with no server, so nothing happens between BeginConnect and
// the next Fire.
class WebClientUnitEventOrder : public test::CoreFixture {
protected:
    WebClientUnitEventOrder() {
        // The unit already exists at this point, but it needs the backend only when BeginConnect
        // asks for a client, so wiring it here is early enough.
        engine.GetServices().webSockets.Wire(backend);
        unit->SetSocketErrorCallBack([this](WebClientUnit&) { ++errors; });
    }
    // Declared before the unit and therefore destroyed after it.
    ScriptedWebSockets backend;
    std::shared_ptr<WebClientUnit> unit = std::make_shared<WebClientUnit>(engine, SocketType_Horn);
    int results = 0;
    int errors = 0;
    WebClientUnit::UnitCallback counting = [this](WebClientUnit&) { ++results; };
};

// The address ends at the port, with no trailing slash.
TEST_F(WebClientUnitEventOrder, UriHasNoPath) {
    unit->BeginConnect("10.0.0.2", 16090, counting);
    ASSERT_EQ(backend.made.size(), 1u);
    EXPECT_EQ(backend.made[0]->url, "ws://10.0.0.2:16090");
}

// A closed event does not settle a connect attempt: the state stays Connecting and neither
// callback runs. An error event is what turns the attempt into ConnectFail.
TEST_F(WebClientUnitEventOrder, ClosedEventWhileConnectingOnlyLogs) {
    unit->BeginConnect("10.0.0.2", 16090, counting);
    backend.Fire(0, WebSocketEvent::Kind::Closed, "early", 1006);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "WebSocket Closed! code1006, early"));
    EXPECT_EQ(unit->State(), State::Connecting);
    EXPECT_EQ(results, 0);
    EXPECT_EQ(errors, 0);
}

// The second BeginConnect replaces client 0 and gives its abandoned attempt no result. The late
// open event of client 0 must not be taken for the success of client 1, whose own event yields the
// single result.
TEST_F(WebClientUnitEventOrder, OpenOfAClientNoLongerCurrentIsIgnored) {
    unit->BeginConnect("10.0.0.2", 16090, counting);
    unit->BeginConnect("10.0.0.2", 16091, counting);
    backend.Fire(0, WebSocketEvent::Kind::Open);
    EXPECT_EQ(results, 0);
    EXPECT_EQ(unit->State(), State::Connecting);
    backend.Fire(1, WebSocketEvent::Kind::Open);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(unit->State(), State::ConnectSuccess);
}

// With no text in the event, the log line falls back to "Unknown: ". The attempt still ends with
// one failed result.
TEST_F(WebClientUnitEventOrder, ErrorTextWithoutAMessage) {
    unit->BeginConnect("10.0.0.2", 16090, counting);
    backend.Fire(0, WebSocketEvent::Kind::Error);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "WebSocket onError: Unknown: "));
    EXPECT_EQ(results, 1);
    EXPECT_EQ(unit->State(), State::ConnectFail);
}

} // namespace

namespace {

// Listing /proc/self/fd opens a descriptor that is itself listed. It is part of the baseline as
// well as of later counts, so it cancels out in a comparison.
size_t Entries(const char* dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// Whether `done` holds within 5 s; for process state that other threads change (no events to wait on).
bool Settles(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // delay.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Opens and closes a fresh unit over and over and compares the process's thread and descriptor
// counts with those after a first warm-up cycle. Keeping even one of either per cycle would raise
// the count by about 1000. It reads /proc, so it needs Linux.
TEST_F(WebClientUnitTest, ThousandConnectCloseCyclesLeaveNoThreadsOrFilesBehind) {
    // The callback refers to the local flag, which is fine because the lambda waits for it before
    // closing. An ASSERT inside leaves only the lambda, so the loop below checks for fatal
    // failures after each call.
    auto cycle = [&] {
        auto u = std::make_shared<WebClientUnit>(engine, SocketType_Room);
        bool done = false;
        u->BeginConnect("127.0.0.1", server.Port(), [&](WebClientUnit&) { done = true; });
        ASSERT_TRUE(WaitFor([&] { return done; }));
        ASSERT_TRUE(u->isConnect());
        u->Close();
    };
    // The first connection starts the resolver's thread and files; a client socket lets go on the I/O thread a
    // moment after the server's side has ended, so the counts are compared once they settle.
    cycle();
    ASSERT_TRUE(server.WaitEnded(1));
    const size_t threads = Entries("/proc/self/task");
    const size_t files = Entries("/proc/self/fd");
    for (int i = 0; i < 1000; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
    // 1001 is the warm-up cycle plus the 1000 of the loop.
    ASSERT_TRUE(server.WaitEnded(1001));
    engine.DeliverQueuedEvents();
    // Compares with "at most", since something counted in the baseline may have been released in
    // the meantime.
    EXPECT_TRUE(Settles([&] { return Entries("/proc/self/task") <= threads; })) << Entries("/proc/self/task");
    EXPECT_TRUE(Settles([&] { return Entries("/proc/self/fd") <= files; })) << Entries("/proc/self/fd");
}

} // namespace
