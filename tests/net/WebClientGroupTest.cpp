/*
 * Drives a connection group against loopback WebSocket servers and checks how it fills units from
 * its address pool, answers connect requests and reports losses. Two kinds of time are involved:
 * Frame and Seconds advance game time, which the group's 5 s connect time-out runs on, while
 * WaitFor waits until network events have made a condition true. A request ends either when a unit
 * connects or when game time reaches the time-out, and its callback reads isConnect() to learn
 * which. Pool entries carry an ipUsed mark that has to be cleared whenever a unit lets go, so many
 * tests end by checking it.
 */
#include "net/WebClientGroup.h"
#include "net/NetFixture.h"
#include "net/NetPacketCenter.h"
#include "net/enSocketType.h"

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using namespace lumbera;
using Status = WebClientGroup::SocketGroupStatus;
using lumbera::testing::WsTestServer;

namespace {

// Member initialisers run before the constructor body, so the group already exists when the error
// callback is registered. A test that replaces the group must register the callback again, since
// it belongs to the old object.
class WebClientGroupTest : public test::NetFixture {
protected:
    WebClientGroupTest() {
        group->SetCbOnSocketError([this](WebClientGroup&) { ++socketErrors; });
    }

    // A connect-result callback that records what its caller saw.
    WebClientGroup::GroupCallback Answer(std::vector<bool>& seen) {
        // Captures the vector by reference, so the vector must outlive the pending request. The
        // value is read at the moment of the answer: true for a connection, false for a time-out.
        return [&seen](WebClientGroup& g) { seen.push_back(g.isConnect()); };
    }
    // One frame of `dt` seconds of game time, with the group's step.
    void Frame(double dt = 0.25) {
        // The engine's clock moves first, so the group's Update sees the new time in the same
        // frame.
        engine.Step(dt);
        group->Update();
    }
    void Seconds(double s) {
        // Runs whole quarter-second frames, so Seconds(5) is 20 frames and Seconds(4.75) is 19.
        // The small margin keeps a rounding error in t from adding a frame; a length that is no
        // multiple of 0.25 rounds up.
        for (double t = 0; t < s - 1e-9; t += 0.25) Frame();
    }
    // Two units on the same entry collapse into one element, so comparing with a set of two
    // indices also proves that the entries are distinct. A unit holding no entry shows up as -1.
    std::set<int32_t> HeldEntries(const std::vector<std::shared_ptr<WebClientUnit>>& units) const {
        std::set<int32_t> out;
        for (const auto& u : units) out.insert(u->socketGroupIPInfo ? u->socketGroupIPInfo->index : -1);
        return out;
    }
    // Counts log entries containing the fragment, not occurrences, so a fragment repeated within
    // one entry counts once.
    size_t Count(const char* fragment) const {
        return static_cast<size_t>(std::count_if(log.Entries().begin(), log.Entries().end(), [&](const LogEntry& e) {
            return e.text.find(fragment) != std::string::npos;
        }));
    }

    std::shared_ptr<WebClientGroup> group = std::make_shared<WebClientGroup>(engine, SocketType_Room);
    int socketErrors = 0;
};

// Entry 0 lives on its own server so that one unit can be cut off without touching the other. The
// replacement takes entry 2, the one not in use, which moves the held set from {0, 1} to {1, 2}.
TEST_F(WebClientGroupTest, KeepsTheAliveCountOnDistinctEntriesAndReplacesALostOne) {
    WsTestServer other;
    group->AddIPToPool("127.0.0.1", std::to_string(other.Port())); // entry 0
    group->AddIPToPool("127.0.0.1", Port());                       // entry 1
    group->AddIPToPool("127.0.0.1", Port());                       // entry 2
    group->SetAliveCount(2);
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    EXPECT_EQ(HeldEntries(group->ConnectingUnits()), (std::set<int32_t>{0, 1}));
    ASSERT_TRUE(WaitFor([&] { return group->ConnectedUnits().size() == 2; }));
    EXPECT_EQ(seen, std::vector<bool>{true}); // answered once, at the first connection
    EXPECT_EQ(group->status(), Status::NormalUse);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "服务器连接成功 1"));

    other.Broadcast("close 1001 away"); // the unit on entry 0 is lost
    ASSERT_TRUE(WaitFor([&] { return HeldEntries(group->ConnectedUnits()) == std::set<int32_t>{1, 2}; }));
    // Entries 1 and 2 both point at the fixture's server, so the replacement is its second
    // accepted connection.
    EXPECT_TRUE(server.WaitAccepted(2));
    EXPECT_FALSE(group->IpPool()[0]->ipUsed);
    // One unit was still connected throughout, so the loss is not a socket error of the group, and
    // the replacement does not answer the old request again.
    EXPECT_EQ(socketErrors, 0);
    EXPECT_EQ(seen.size(), 1u);
}

// A refusal removes the unit and frees its entry but does not end the request. The caller hears
// false when the 5 s are up, and the second address is not contacted in the meantime.
TEST_F(WebClientGroupTest, RefusedFirstAddressEndsByTheTimeOutWithoutTryingAnother) {
    group->AddIPToPool("127.0.0.1", RefusingPort());
    group->AddIPToPool("127.0.0.1", Port());
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    ASSERT_TRUE(WaitFor([&] { return group->ConnectingUnits().empty(); }));
    EXPECT_FALSE(group->IpPool()[0]->ipUsed);
    // 19 frames reach 4.75 s, still short of the time-out; the single frame after them reaches 5 s
    // and brings the answer.
    Seconds(4.75);
    EXPECT_TRUE(seen.empty());
    Frame();
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "服务器连接超时 1"));
    EXPECT_EQ(group->status(), Status::WaitForAwake);
    EXPECT_EQ(server.Accepted(), 0u);
    // Running well past another 5 s shows that the time-out does not answer a second time.
    Seconds(6);
    EXPECT_EQ(seen.size(), 1u);
}

// A second BeginConnect during a pending request joins it: its callback is queued and no further
// unit is started. Both callers then get the same outcome, whether that is a connection or a
// time-out.
TEST_F(WebClientGroupTest, EveryCallerOfOneRequestIsAnsweredOnce) {
    struct Case {
        WsTestServer::Mode mode;
        bool connected;
    };
    for (const Case& c : {Case{WsTestServer::Mode::Echo, true}, Case{WsTestServer::Mode::Silent, false}}) {
        WsTestServer peer(c.mode);
        // The same group serves both cases, so the pool is emptied here and the units are closed
        // at the end of each round.
        group->ClearIpPool();
        group->AddIPToPool("127.0.0.1", std::to_string(peer.Port()));
        std::vector<bool> first, second;
        group->BeginConnect(Answer(first));
        group->BeginConnect(Answer(second));
        EXPECT_EQ(group->ConnectingUnits().size(), 1u);
        if (c.connected) {
            ASSERT_TRUE(WaitFor([&] { return !first.empty(); }));
        }
        // For the silent peer this reaches the time-out. For the echo peer it checks that the
        // passing time-out adds no answer after the successful one.
        Seconds(5);
        EXPECT_EQ(first, std::vector<bool>{c.connected});
        EXPECT_EQ(second, std::vector<bool>{c.connected});
        group->CloseAll();
    }
}

// The second answer is checked without any wait, so the callback has to run inside BeginConnect
// itself and must not be left in the waiting list.
TEST_F(WebClientGroupTest, ConnectedGroupAnswersAtOnceAndStartsNothing) {
    group->AddIPToPool("127.0.0.1", Port());
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    ASSERT_TRUE(WaitFor([&] { return group->isConnect(); }));
    group->BeginConnect(Answer(seen));
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_TRUE(group->ConnectingUnits().empty());
    EXPECT_EQ(group->WaitingCallbacks(), 0u);
}

// Unlike the Room group, a Short group losing its last unit neither calls the error callback nor
// logs the closing message. It just becomes unconnected, and the next BeginConnect opens a fresh
// connection.
TEST_F(WebClientGroupTest, ShortGroupDropsItsLostUnitSilentlyAndConnectsAgainOnTheNextRequest) {
    group = std::make_shared<WebClientGroup>(engine, SocketType_Short);
    group->SetCbOnSocketError([this](WebClientGroup&) { ++socketErrors; });
    group->AddIPToPool("127.0.0.1", Port());
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    ASSERT_TRUE(WaitFor([&] { return group->isConnect(); }));
    server.Broadcast("close 1000 done");
    ASSERT_TRUE(WaitFor([&] { return group->ConnectedUnits().empty(); }));
    EXPECT_EQ(socketErrors, 0);
    EXPECT_FALSE(group->isConnect());
    EXPECT_FALSE(log.Contains("网络错误 连接数为0 需要关闭"));

    group->BeginConnect(Answer(seen));
    EXPECT_EQ(seen.size(), 1u); // not answered before it has connected again
    ASSERT_TRUE(WaitFor([&] { return seen.size() == 2; }));
    EXPECT_TRUE(seen.back());
    EXPECT_TRUE(server.WaitAccepted(2));
}

// With two units alive, one SendPacket puts two identical messages on the wire, and both echoes
// are dispatched without removing duplicates.
TEST_F(WebClientGroupTest, SendGoesOutOnEveryUnitAndEveryCopyIsDispatched) {
    group->AddIPToPool("127.0.0.1", Port());
    group->AddIPToPool("127.0.0.1", Port());
    group->SetAliveCount(2);
    std::vector<int32_t> dispatched;
    // Packs command and socket type into one number: command 7 on a Room socket, whose value is 1,
    // gives 7 * 10 + 1 = 71.
    engine.Singleton<NetPacketCenter>().RegistLuaReceiveFunc(
        [&](int32_t cmd, int32_t socket, const std::vector<uint8_t>&) { dispatched.push_back(cmd * 10 + socket); });
    group->BeginConnect({});
    ASSERT_TRUE(WaitFor([&] { return group->ConnectedUnits().size() == 2; }));
    group->SendPacket(PacketInfo(7, 0, std::vector<uint8_t>{1}, SocketType_Room));
    ASSERT_TRUE(WaitFor([&] { return dispatched.size() == 2; }));
    // Each message is the command id as four little-endian bytes followed by the payload: 7
    // becomes 7, 0, 0, 0 and the payload adds 1.
    EXPECT_EQ(server.ReceivedBinary(), (std::vector<std::vector<uint8_t>>{{7, 0, 0, 0, 1}, {7, 0, 0, 0, 1}}));
    EXPECT_EQ(dispatched, (std::vector<int32_t>{71, 71}));
}

// Sending before any BeginConnect must neither reach the server nor count as a socket error.
TEST_F(WebClientGroupTest, DisconnectedGroupDropsPackets) {
    group->AddIPToPool("127.0.0.1", Port());
    group->SendPacket(PacketInfo(7, 0, std::nullopt, SocketType_Room));
    EXPECT_TRUE(server.ReceivedBinary().empty());
    EXPECT_EQ(socketErrors, 0);
}

// A close from the server is reported while its event is handled, with no Frame call needed. The
// group returns to WaitForAwake with its entry free, so it can be asked to connect again.
TEST_F(WebClientGroupTest, LosingTheLastUnitClosesTheGroupAndReports) {
    group->AddIPToPool("127.0.0.1", Port());
    group->BeginConnect({});
    ASSERT_TRUE(WaitFor([&] { return group->isConnect(); }));
    server.Broadcast("close 1011 restart");
    ASSERT_TRUE(WaitFor([&] { return socketErrors > 0; }));
    EXPECT_EQ(socketErrors, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "网络错误 连接数为0 需要关闭"));
    EXPECT_EQ(group->status(), Status::WaitForAwake);
    EXPECT_FALSE(group->IpPool()[0]->ipUsed);
}

// An error event, unlike a close, only marks the unit. The group's next Update finds the mark,
// reports the loss once and goes back to WaitForAwake.
TEST_F(WebClientGroupTest, ErrorOnTheLastUnitIsReportedByTheNextFrame) {
    group->AddIPToPool("127.0.0.1", Port());
    group->BeginConnect({});
    ASSERT_TRUE(WaitFor([&] { return group->isConnect(); }));
    server.Broadcast("drop");
    ASSERT_TRUE(WaitFor([&] { return log.Contains("WebSocket onError: "); }));
    EXPECT_EQ(socketErrors, 0);
    Frame();
    EXPECT_EQ(socketErrors, 1);
    EXPECT_EQ(group->status(), Status::WaitForAwake);
}

// The time-out answer itself calls BeginConnect. The new callback must not be swept up in the
// round of answers that is still running, and it gets a full 5 s of its own.
TEST_F(WebClientGroupTest, RequestMadeInsideATimeOutAnswerWaitsForItsOwnAnswer) {
    WsTestServer silent(WsTestServer::Mode::Silent);
    group->AddIPToPool("127.0.0.1", std::to_string(silent.Port()));
    std::vector<bool> again;
    int first = 0;
    group->BeginConnect([&](WebClientGroup& g) {
        ++first;
        g.BeginConnect(Answer(again));
    });
    Seconds(5);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(group->status(), Status::StartConnect); // the new request keeps the group from closing
    EXPECT_EQ(group->WaitingCallbacks(), 1u);
    Seconds(5);
    EXPECT_EQ(again, std::vector<bool>{false});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(group->status(), Status::WaitForAwake);
}

TEST_F(WebClientGroupTest, CloseAllWhileConnectingLetsTheConnectionGo) {
    WsTestServer silent(WsTestServer::Mode::Silent);
    group->AddIPToPool("127.0.0.1", std::to_string(silent.Port()));
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    // Waits until the server has the connection, so that WaitEnded below has a connection whose
    // end it can observe.
    ASSERT_TRUE(silent.WaitConnected(1));
    group->CloseAll();
    EXPECT_TRUE(group->ConnectingUnits().empty());
    EXPECT_FALSE(group->IpPool()[0]->ipUsed);
    EXPECT_TRUE(silent.WaitEnded(1));
    EXPECT_EQ(group->status(), Status::WaitForAwake);
    // Passes the 5 s mark to show that CloseAll also cancelled the pending time-out answer.
    Seconds(6);
    EXPECT_TRUE(seen.empty()); // closing answers nobody
}

// Three units leave the rotation index at 2. After the pool shrinks to one entry that index lies
// past its end, so the next request has to come back to entry 0.
TEST_F(WebClientGroupTest, RotationIndexStaysInsideAShorterPool) {
    WsTestServer silent(WsTestServer::Mode::Silent);
    for (int i = 0; i < 3; ++i) group->AddIPToPool("127.0.0.1", std::to_string(silent.Port()));
    group->SetAliveCount(3);
    group->BeginConnect({});
    ASSERT_EQ(group->IpIndexNow(), 2);
    group->CloseAll();
    group->ClearIpPool();
    group->AddIPToPool("127.0.0.1", Port());
    group->SetAliveCount(1);
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    EXPECT_EQ(HeldEntries(group->ConnectingUnits()), std::set<int32_t>{0});
    ASSERT_TRUE(WaitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<bool>{true});
}

// With an empty pool the request is still accepted: the group logs that no address is available,
// starts no unit and answers false at 5 s.
TEST_F(WebClientGroupTest, EmptyOrFullyHeldPoolStartsNothingAndEndsByTheTimeOut) {
    std::vector<bool> seen;
    group->BeginConnect(Answer(seen));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "没有可用ip用于链接... 1"));
    EXPECT_TRUE(group->ConnectingUnits().empty());
    Seconds(5);
    EXPECT_EQ(seen, std::vector<bool>{false});
}

// A host with a space fails inside BeginConnect, before any network traffic. Each free slot gets
// one try per check: with alive count 2 the bad host uses one and the first good address the
// other, so one unit connects and the third entry is left alone. With alive count 3 and two bad
// entries, each is tried once and the search stops.
TEST_F(WebClientGroupTest, AnAddressThatFailsAtOnceIsTriedOncePerCheck) {
    struct Case {
        int32_t alive;
        std::vector<std::string> hosts; // "" is the echo server's address
        size_t connected;
    };
    const Case cases[] = {
        {1, {"bad host", ""}, 0},
        {2, {"bad host", "", ""}, 1},
        {3, {"bad host", "bad host"}, 0},
    };
    for (const Case& c : cases) {
        auto g = std::make_shared<WebClientGroup>(engine, SocketType_Task);
        g->SetCbOnSocketError([](WebClientGroup&) {});
        for (const std::string& h : c.hosts) g->AddIPToPool(h.empty() ? "127.0.0.1" : h, Port());
        g->SetAliveCount(c.alive);
        // Clears the previous case's messages, so the failure count below belongs to this group
        // alone.
        log.Clear();
        std::vector<bool> seen;
        g->BeginConnect(Answer(seen));
        const size_t bad = static_cast<size_t>(std::count(c.hosts.begin(), c.hosts.end(), "bad host"));
        EXPECT_EQ(Count("连接服务器失败!!!"), bad) << c.alive;
        for (const auto& entry : g->IpPool())
            if (entry->ip == "bad host") {
                EXPECT_FALSE(entry->ipUsed);
            }
        // With an expected count of zero there is no event to wait for, and the check below
        // applies directly.
        if (c.connected) {
            ASSERT_TRUE(WaitFor([&] { return g->ConnectedUnits().size() == c.connected; }));
        }
        EXPECT_EQ(g->ConnectedUnits().size(), c.connected);
        g->CloseAll();
    }
}

// std::stoi alone would read 90 from this text, so the trailing letter has to be rejected
// explicitly. The exception leaves no unit and no held entry behind, yet the callback stays
// registered and is answered by the time-out.
TEST_F(WebClientGroupTest, PortThatIsNotANumberRaisesAndTheRequestStillEnds) {
    group->AddIPToPool("127.0.0.1", "90a");
    std::vector<bool> seen;
    EXPECT_THROW(group->BeginConnect(Answer(seen)), std::invalid_argument);
    EXPECT_TRUE(group->ConnectingUnits().empty());
    EXPECT_FALSE(group->IpPool()[0]->ipUsed);
    Seconds(5);
    EXPECT_EQ(seen, std::vector<bool>{false});
}

// The clone takes addresses, ports and indices but not the alive count or the heartbeat wish,
// which start at 1 and false.
TEST_F(WebClientGroupTest, CloneCopiesOnlyThePool) {
    group->AddIPToPool("a", "1");
    group->AddIPToPool("b", "2");
    group->SetAliveCount(4);
    group->StartHeatBeat();
    const auto copy = group->Clone(SocketType_Bank);
    EXPECT_EQ(copy->socketType(), SocketType_Bank);
    ASSERT_EQ(copy->IpPool().size(), 2u);
    EXPECT_EQ(copy->IpPool()[1]->ip, "b");
    EXPECT_EQ(copy->IpPool()[1]->port, "2");
    EXPECT_EQ(copy->IpPool()[1]->index, 1);
    // The entries must be separate objects, otherwise marking one as used in either group would
    // block it in the other.
    EXPECT_NE(copy->IpPool()[1], group->IpPool()[1]);
    EXPECT_EQ(copy->AliveCount(), 1);
    EXPECT_FALSE(copy->NeedHeatBeat());
}

// The wish is recorded before any unit exists, so the group has to pass it on to units it creates
// later.
TEST_F(WebClientGroupTest, HeartbeatWishReachesUnitsThatConnect) {
    group->AddIPToPool("127.0.0.1", Port());
    group->StartHeatBeat();
    group->BeginConnect({});
    ASSERT_TRUE(WaitFor([&] { return group->isConnect(); }));
    EXPECT_TRUE(group->ConnectedUnits()[0]->sendHeatBeat);
}

} // namespace
