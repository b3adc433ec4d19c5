/*
 * Runs a GameServer on the loopback address and talks to it through WebSocket clients, checking
 * replies byte for byte, close codes, log text and counters. A test usually calls Serve with
 * options, then Open, then sends a Message: a 4-byte command id, low byte first, followed by the
 * payload. Ask returns the reply with a given id, and RunUntil waits for a condition. Counters are
 * often read after StillAnswers, because the echo coming back shows that the server has got past
 * the message sent before it. The last tests cover Stop, TLS and the errors that Start gives.
 */
#include "GameServerFixture.h"
#include "support/LoopbackPort.h"

namespace lumbera {
namespace {

using namespace game_server_test;

TEST_F(GameServerTest, LoginRepliesWithResultAndSessionByteExact) {
    Serve();
    Client& a = Open();
    Client& b = Open();
    struct Case {
        Client* client;
        std::string name;
        std::string reply;
    };
    // Replies are compared as raw bytes: 0x12 0x27 0 0 is the id 10002 with its low byte first,
    // then come an int32 result (0 accepted, 1 refused) and an int32 session, which a refusal
    // leaves at 0.
    const std::string ok = Bytes({0x12, 0x27, 0, 0, 0, 0, 0, 0});
    const std::string bad = Bytes({0x12, 0x27, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // The order of the rows matters, as both connections keep their state from row to row.
    // Sessions count up from 1 in the order of first login, and the refused empty name leaves b
    // its session 2.
    const Case cases[] = {
        {&a, "alice", ok + Bytes({1, 0, 0, 0})},
        {&b, "bob", ok + Bytes({2, 0, 0, 0})},
        {&a, "alice again", ok + Bytes({1, 0, 0, 0})}, // a second login keeps the session
        {&b, "", bad},
        {&b, std::string(kMaxUserName, 'n'), ok + Bytes({2, 0, 0, 0})},
        {&b, std::string(kMaxUserName + 1, 'n'), bad},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(*c.client, Message(kLogin, c.name), kLoginReply), c.reply) << c.name;
    // Four of the six asks succeed, but the count goes up once per connection, so logging in again
    // does not add to it.
    EXPECT_EQ(server->Counters().logins, 2u);
    EXPECT_TRUE(Logged("login of 'alice' from 127.0.0.1:"));
    EXPECT_TRUE(Logged("the user name has 33 bytes (1 to 32)"));
}

TEST_F(GameServerTest, LoggedNamesCannotForgeLogLines) {
    Serve();
    Client& a = Open();
    // The newline has to reach the log escaped as \x0a; written raw, the rest of the name would
    // stand there as a line of its own.
    Ask(a, Message(kLogin, "eve\nlumbera serve: fake"), kLoginReply);
    EXPECT_TRUE(Logged("login of 'eve\\x0alumbera serve: fake'"));
}

TEST_F(GameServerTest, HeartbeatAndEchoAnswer) {
    Serve();
    Client& c = Open();
    const std::string beat = Ask(c, Message(kHeartbeat), kHeartbeat);
    ASSERT_EQ(beat.size(), 4u + 8u) << "the id, then int64 milliseconds";
    EXPECT_EQ(beat.substr(0, 4), Int32(kHeartbeat));

    std::string big(64 * 1024, '\0');
    // 31 is odd, so each block of 256 bytes holds every byte value once, and i / 256 shifts the
    // start of the next block by one: byte 0 is 0, byte 256 is 1. All 256 blocks differ, so a lost
    // or swapped block would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 256);
    // The empty payload makes a message of just the 4-byte id, and the zeros around 0xff show that
    // a payload does not end at a zero byte.
    for (const std::string& payload : {std::string(), Bytes({0, 0xff, 0}), big}) {
        const auto m = Message(kEcho, payload);
        EXPECT_EQ(Ask(c, m, kEcho), std::string(m.begin(), m.end())) << payload.size() << " bytes";
    }
    // Nothing is needed before asking: no login.
    EXPECT_EQ(server->Counters().logins, 0u);
}

TEST_F(GameServerTest, FloodSendsTheAskedPacketsAndRefusesWhatIsOutOfRange) {
    Serve({.maxQueuedBytes = 1u << 20});
    Client& c = Open();
    // The payload is the number of packets, then the bytes in each. 500 packets of 4 + 12 = 16
    // bytes come to 8000 bytes, far below the 1 MiB queue.
    c.Send(Message(kFlood, Int32(500) + Int32(12)));
    ASSERT_TRUE(RunUntil([&] { return c.WithCmd(kFloodPacket).size() == 500; }));
    EXPECT_EQ(c.WithCmd(kFloodPacket).back(), Int32(kFloodPacket) + std::string(12, '\0'));

    // The rows break the rules one at a time: no numbers at all, a count of 0, a count one too
    // high, a negative size, a size one too large, and last a total that the queue cannot hold.
    const std::string refused[] = {"",
                                   Int32(0) + Int32(1),
                                   Int32(kMaxFloodCount + 1) + Int32(0),
                                   Int32(1) + Int32(-1),
                                   Int32(1) + Int32(kMaxFloodBytes + 1),
                                   Int32(100) + Int32(65532)}; // 6.5 MiB: past this server's 1 MiB send queue
    uint64_t ignored = server->Counters().ignored;
    for (const std::string& ask : refused) {
        c.Send(Message(kFlood, ask));
        ASSERT_TRUE(StillAnswers(c)) << ask.size();
        // Raising the expected value by one per ask shows that each refusal is counted exactly
        // once.
        EXPECT_EQ(server->Counters().ignored, ++ignored) << ask.size();
    }
    // Still the 500 of the first ask: a refused flood sends nothing, not even the packets that
    // would have fitted.
    EXPECT_EQ(c.WithCmd(kFloodPacket).size(), 500u);
}

TEST_F(GameServerTest, BroadcastsReachLoggedInClientsOnly) {
    Serve({.broadcastPeriod = 30ms});
    Client& in = Open();
    Client& out = Open();
    Ask(in, Message(kLogin, "in"), kLoginReply);
    ASSERT_TRUE(RunUntil([&] { return in.WithCmd(kBroadcast).size() >= 2; }));
    const auto rounds = in.WithCmd(kBroadcast);
    // Rounds before the login went to nobody, so the first one seen may be any; they count on by one.
    const auto round = [](const std::string& m) { return Int32At(m, 4); };
    // A broadcast is the 4-byte id, the int32 round number at offset 4 and the text from offset 8,
    // so round 7 would read "broadcast 7".
    EXPECT_EQ(rounds[0].substr(8), "broadcast " + std::to_string(round(rounds[0])));
    EXPECT_EQ(round(rounds[1]), round(rounds[0]) + 1);
    // The probe has to come before the check below. Messages on one connection arrive in order, so
    // a broadcast sent to this client earlier would be here by the time the echo is.
    ASSERT_TRUE(StillAnswers(out));
    EXPECT_TRUE(out.WithCmd(kBroadcast).empty());
}

TEST_F(GameServerTest, TextShortAndUnknownMessagesAreIgnoredAndTheConnectionLives) {
    Serve();
    Client& c = Open();
    struct Case {
        std::string what;
        std::function<void()> send;
        std::string logged;
    };
    const Case cases[] = {
        {"text", [&] { c.socket->SendText("hello"); }, "text message of 5 bytes"},
        {"empty", [&] { c.Send({}); }, "message of 0 bytes"},
        {"3 bytes",
         [&] {
             // One byte short of a command id, so there is no command to look up.
             c.Send({1, 2, 3});
         },
         "message of 3 bytes"},
        {"unknown", [&] { c.Send(Message(12345, "xy")); }, "unknown command 12345"},
    };
    uint64_t ignored = 0;
    for (const Case& k : cases) {
        k.send();
        ASSERT_TRUE(StillAnswers(c)) << k.what;
        EXPECT_EQ(server->Counters().ignored, ++ignored) << k.what;
        EXPECT_TRUE(Logged(k.logged)) << k.what;
    }
    // Each case ran one StillAnswers, so one binary reply per case means that the ignored messages
    // themselves got no answer.
    EXPECT_EQ(c.Binaries().size(), std::size(cases)) << "only the echo probes came back";
}

TEST_F(GameServerTest, OversizeMessageClosesOnlyThatConnection) {
    Serve({.maxMessageBytes = 1024});
    Client& big = Open();
    Client& other = Open();
    // The limit counts the id as well: 4 + 1020 = 1024 bytes just fit, and the 4 + 1021 = 1025
    // sent below are one too many.
    std::vector<uint8_t> fits = Message(kEcho, std::string(1020, 'f'));
    const auto echoed = Ask(big, fits, kEcho);
    EXPECT_EQ(echoed.size(), 1024u);
    big.Send(Message(kEcho, std::string(1021, 'x')));
    ASSERT_TRUE(RunUntil([&] { return big.Ended(); }));
    EXPECT_EQ(big.events.back().kind, Kind::Closed);
    // 1009 is the WebSocket close code for a message that is too big.
    EXPECT_EQ(big.events.back().closeCode, 1009);
    EXPECT_TRUE(StillAnswers(other));
    EXPECT_EQ(server->Counters().oversize, 1u);
    EXPECT_TRUE(Logged("a message larger than 1024 bytes"));
}

TEST_F(GameServerTest, DropAllEndsEveryConnectionAbruptlyOrWithACloseCode) {
    struct Case {
        std::string what;
        std::optional<int32_t> code;
    };
    for (const Case& k : {Case{"abrupt", std::nullopt}, Case{"close code", 4000}}) {
        // Each round has a new server with counters at zero, which is why 2 drops are expected
        // both times and not 4 after the second. The clients of the round before are cleared, so
        // only references taken below may be used.
        Serve();
        clients.clear();
        Client& a = Open();
        Client& b = Open();
        // The payload picks the way to end: without one the connections are cut, with an int32
        // they are closed with that code. Client b never asks and is dropped all the same.
        a.Send(k.code ? Message(kDropAll, Int32(*k.code)) : Message(kDropAll));
        ASSERT_TRUE(RunUntil([&] { return a.Ended() && b.Ended(); })) << k.what;
        for (Client* c : {&a, &b}) {
            if (k.code) {
                EXPECT_EQ(c->events.back().kind, Kind::Closed) << k.what;
                EXPECT_EQ(c->events.back().closeCode, *k.code) << k.what;
            } else {
                EXPECT_EQ(c->events.back().kind, Kind::Error) << k.what << ": no closing handshake";
            }
        }
        // The clients can see the end before the server has counted it, so this waits for the
        // counters instead of reading them once.
        EXPECT_TRUE(server->WaitFor([](const auto& c) { return c.open == 0 && c.ended == 2; }, kWaitLimit));
        EXPECT_EQ(server->Counters().dropped, 2u);
        // The server goes on accepting.
        EXPECT_TRUE(StillAnswers(Open())) << k.what;
    }
}

TEST_F(GameServerTest, AClientThatLetsRepliesPileUpIsDropped) {
    // The limit stands for what a client that stopped reading would let pile up.
    Serve({.maxQueuedBytes = 100});
    Client& c = Open();
    EXPECT_TRUE(StillAnswers(c));
    // With its id the echo is 104 bytes, over the limit of 100, so a single reply is enough and
    // the client need not really stop reading. The small probe before it stays under the limit.
    c.Send(Message(kEcho, std::string(100, 'x')));
    ASSERT_TRUE(RunUntil([&] { return c.Ended(); }));
    EXPECT_EQ(server->Counters().dropped, 1u);
    EXPECT_TRUE(Logged("dropped: more than 100 bytes wait to be sent to it"));
}

TEST_F(GameServerTest, DropWithAnUnsendableCloseCodeIsIgnored) {
    Serve();
    Client& c = Open();
    // 1005 and 1006 are reserved and may not be sent in a close frame; 999 and 5000 lie just
    // outside the range 1000 to 4999.
    for (int32_t code : {1005, 1006, 999, 5000}) {
        c.Send(Message(kDropAll, Int32(code)));
        ASSERT_TRUE(StillAnswers(c)) << code;
        EXPECT_TRUE(Logged(std::to_string(code) + " is not a close code a server can send"));
    }
    EXPECT_EQ(server->Counters().dropped, 0u);
}

TEST_F(GameServerTest, RefuseUntilToldThenAcceptAgain) {
    Serve();
    Client& control = Open();
    EXPECT_EQ(Ask(control, Message(kRefuse), kRefuse), Int32(kRefuse));
    // Connect is used because this client is not meant to open; the test waits for its end itself.
    Client& refused = Connect();
    ASSERT_TRUE(RunUntil([&] { return refused.Ended(); }));
    EXPECT_EQ(refused.Count(Kind::Open), 0u);
    EXPECT_EQ(refused.events.back().handshakeStatus, 503);
    EXPECT_TRUE(StillAnswers(control)) << "open connections stay";

    EXPECT_EQ(Ask(control, Message(kAcceptAgain), kAcceptAgain), Int32(kAcceptAgain));
    EXPECT_TRUE(StillAnswers(Open()));
    const auto counted = server->Counters();
    EXPECT_EQ(counted.refused, 1u);
    // These are the control client and the one opened last. The refused client counts only as
    // refused.
    EXPECT_EQ(counted.accepted, 2u);
}

TEST_F(GameServerTest, RefuseForAWhileEnds) {
    Serve();
    Client& control = Open();
    // The period must outlast the first attempt below, which still has to meet the 503. Too short
    // a time would let that client in.
    EXPECT_EQ(Ask(control, Message(kRefuse, Int32(1500)), kRefuse), Int32(kRefuse));
    Client& refused = Connect();
    ASSERT_TRUE(RunUntil([&] { return refused.Ended(); }));
    EXPECT_EQ(refused.events.back().handshakeStatus, 503);
    // Tried again, a little apart, until the time is up.
    bool opened = false;
    const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
    while (!opened && MainThreadQueue::Clock::now() < deadline) {
        Client& c = Connect();
        ASSERT_TRUE(RunUntil([&] { return c.Count(Kind::Open) > 0 || c.Ended(); }));
        opened = c.Count(Kind::Open) > 0;
        // With 50 ms between attempts, some 30 fit into the 1500 ms, and the deadline keeps a
        // server that never accepts again from holding up the test for good.
        if (!opened) queue.WaitUntil(MainThreadQueue::Clock::now() + 50ms);
    }
    EXPECT_TRUE(opened);

    control.Send(Message(kRefuse, Int32(-1)));
    EXPECT_TRUE(StillAnswers(control));
    EXPECT_TRUE(Logged("-1 ms is below 0"));
}

TEST_F(GameServerTest, RefuseAndDropAfterOptionsAndCalls) {
    Serve({.refuse = true});
    Client& refused = Connect();
    ASSERT_TRUE(RunUntil([&] { return refused.Ended(); }));
    EXPECT_EQ(refused.events.back().handshakeStatus, 503);
    // The same switches as the client commands, here called straight on the server from the test's
    // thread.
    server->AcceptAgain();
    Client& c = Open();
    server->DropAll();
    ASSERT_TRUE(RunUntil([&] { return c.Ended(); }));
    server->Refuse();
    Client& again = Connect();
    ASSERT_TRUE(RunUntil([&] { return again.Ended(); }));
    EXPECT_EQ(again.events.back().handshakeStatus, 503);

    // A new server again, so the drop made by DropAll above is not in the count of 1 expected
    // below.
    Serve({.dropAfter = 50ms});
    clients.clear();
    Client& timed = Open();
    ASSERT_TRUE(RunUntil([&] { return timed.Ended(); }));
    EXPECT_EQ(timed.events.back().kind, Kind::Error);
    EXPECT_EQ(server->Counters().dropped, 1u);
    EXPECT_TRUE(Logged("dropped: its time is up"));
}

TEST_F(GameServerTest, StopClosesConnectionsAndEndsTheThread) {
    // The short period keeps broadcasts going to the logged-in client while Stop is called.
    Serve({.broadcastPeriod = 10ms});
    Client& c = Open();
    Ask(c, Message(kLogin, "x"), kLoginReply);
    server->Stop();
    ASSERT_TRUE(RunUntil([&] { return c.Ended(); }));
    server->Stop(); // twice is harmless
    Client& late = Connect();
    ASSERT_TRUE(RunUntil([&] { return late.Ended(); }));
    EXPECT_EQ(late.Count(Kind::Open), 0u);
}

// With no connection open there is nothing to wait for: the listener must still be closed before Stop returns,
// or the port goes on taking connections that nobody answers.
TEST_F(GameServerTest, StopClosesTheListenerWithOrWithoutConnections) {
    for (bool withClient : {false, true}) {
        SCOPED_TRACE(withClient ? "a client connected" : "no client");
        // The next broadcast is an hour away, so a Stop that waited for that timer would hang
        // here.
        Serve({.broadcastPeriod = 1h});
        if (withClient) Ask(Open(), Message(kLogin, "x"), kLoginReply);
        const uint16_t port = server->Port();
        // Shows that the probe can see the listener at all; without it, the EXPECT_FALSE after
        // Stop would prove little.
        ASSERT_TRUE(test::AcceptsConnections(port));
        server->Stop();
        EXPECT_FALSE(test::AcceptsConnections(port));
    }
}

TEST_F(GameServerTest, ServesWssWithACertificateMadeHere) {
    test::TempDir dir;
    // This authority signs the server's certificate, and the client is given it as caFile. The
    // factory with that file has to be in place before Open, which connects through it.
    const testing::PemIdentity ca = testing::MakeTestCa("Game server test CA");
    const fs::path caFile = dir.Write("ca.pem", ca.certPem);
    const auto [cert, key] = WriteCertificate(dir, "server", &ca);
    Serve({.tlsCertFile = cert.string(), .tlsKeyFile = key.string()});
    ASSERT_TRUE(server->Url().starts_with("wss://127.0.0.1:")) << server->Url();
    // The chain the server presents verifies under its authority.
    factory = std::make_unique<BeastWebSockets>(
        [this](std::function<void()> e) { queue.Post(std::move(e), "websocket event"); },
        BeastWebSocketsOptions{.caFile = caFile.string()});
    ASSERT_EQ(factory->SetupError(), "");
    Client& c = Open();
    EXPECT_EQ(Ask(c, Message(kLogin, "tls"), kLoginReply), Bytes({0x12, 0x27, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(StillAnswers(c));

    // A plain client does not get in.
    Client& plain = Connect("ws://127.0.0.1:" + std::to_string(server->Port()));
    ASSERT_TRUE(RunUntil([&] { return plain.Ended(); }));
    EXPECT_EQ(plain.Count(Kind::Open), 0u);
}

TEST_F(GameServerTest, StartFailsClearly) {
    test::TempDir dir;
    const auto [cert, key] = WriteCertificate(dir, "cert");
    const fs::path otherKey = WriteCertificate(dir, "other").second;
    const fs::path junk = dir.Write("junk.pem", "not a certificate\n");
    // Started first and left running so that its port is taken when a case below tries to listen
    // there.
    GameServer busy({});
    std::string error;
    ASSERT_TRUE(busy.Start(error)) << error;

    struct Case {
        GameServerOptions options;
        std::string error;
    };
    // The last case uses a certificate and a key that both load, so only the check that they
    // belong together can fail.
    const Case cases[] = {
        {{.host = "localhost"}, "cannot listen on 'localhost': not an IP address"},
        {{.port = busy.Port()}, "cannot listen on 127.0.0.1:" + std::to_string(busy.Port()) + ": "},
        {{.tlsCertFile = cert.string()}, "TLS needs both a certificate file and a private key file"},
        {{.tlsCertFile = (dir.Path() / "none.pem").string(), .tlsKeyFile = key.string()},
         "cannot load the TLS certificate '" + (dir.Path() / "none.pem").string() + "': "},
        {{.tlsCertFile = junk.string(), .tlsKeyFile = key.string()},
         "cannot load the TLS certificate '" + junk.string() + "': "},
        {{.tlsCertFile = cert.string(), .tlsKeyFile = junk.string()},
         "cannot load the TLS private key '" + junk.string() + "': "},
        {{.tlsCertFile = cert.string(), .tlsKeyFile = otherKey.string()},
         "the TLS private key '" + otherKey.string() + "' does not belong to the certificate '" + cert.string() + "'"},
    };
    for (const Case& c : cases) {
        GameServer s(c.options);
        error.clear();
        EXPECT_FALSE(s.Start(error)) << c.error;
        // Only the start is compared, because some messages go on after the colon with a reason
        // that is not fixed here.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
    error.clear();
    EXPECT_FALSE(busy.Start(error));
    EXPECT_EQ(error, "the game server has already been started");
    busy.Stop();
    // Stopping does not make the object startable again: one GameServer serves for one run, and a
    // restart needs a new object.
    EXPECT_FALSE(busy.Start(error));
}

} // namespace
} // namespace lumbera
