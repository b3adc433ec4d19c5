/*
 * Tests the client manager, which keeps one group of connections per socket type, against a real
 * server on loopback. The tests call the manager directly and record its two callbacks, one for
 * connect results and one for errors. Two clocks are at work: WaitFor waits in real time for
 * socket events, while Frames advances game time, on which the time-outs run. The last tests leave
 * the stepping and the shutdown to the engine instead of calling the manager themselves.
 */
#include "net/TCPClientMgr.h"
#include "core/AppConfig.h"
#include "core/GameMgr.h"
#include "core/NetLoadingHook.h"
#include "core/NetworkPump.h"
#include "net/IPConfigPools.h"
#include "net/NetFixture.h"
#include "net/NetSetup.h"
#include "net/enSocketType.h"

#include <utility>
#include <vector>

using namespace lumbera;
using lumbera::testing::WsTestServer;

namespace {

// Records every callback as plain values, so the checks don't depend on a group still being there.
// SetUpNetwork is not called, so the pools start empty and the tests decide when the manager is
// updated.
class TCPClientMgrTest : public test::NetFixture {
protected:
    TCPClientMgrTest() {
        mgr.OnSocketConnectResult = [this](WebClientGroup& g) { connects.emplace_back(g.socketType(), g.isConnect()); };
        mgr.OnSocketHasError = [this](WebClientGroup& g) { errors.push_back(g.socketType()); };
    }
    // Steps the engine and then the manager, as nothing else updates it here. With the default
    // step, 20 frames are 5 s of game time.
    void Frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) {
            engine.Step(dt);
            mgr.Update();
        }
    }
    // A failed ASSERT leaves only this helper, not the calling test. A successful call also adds a
    // connect result, which tests clear if they count later ones.
    void Connect(int32_t type) {
        mgr.AddIpToPool(type, "127.0.0.1", Port());
        mgr.ConnectSocket(type, 1);
        ASSERT_TRUE(WaitFor([&] { return mgr.SocketConnected(type); }));
    }

    TCPClientMgr& mgr = TCPClientMgr::Instance(engine);
    std::vector<std::pair<int32_t, bool>> connects;
    std::vector<int32_t> errors;
};

TEST_F(TCPClientMgrTest, ConnectOnANewTypeMakesTheGroupLogsAndStartsUpToTheCount) {
    mgr.ConnectSocket(SocketType_Room, 2);
    ASSERT_NE(mgr.FindGroup(SocketType_Room), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "开始链接Socket 1,2"));
    // Units are made even without an address; they are alive but have nothing to connect to.
    EXPECT_EQ(mgr.FindGroup(SocketType_Room)->AliveCount(), 2);
    EXPECT_TRUE(mgr.FindGroup(SocketType_Room)->ConnectingUnits().empty()); // no address yet

    // With three addresses and a count of 2, only two units start connecting.
    for (int i = 0; i < 3; ++i) mgr.AddIpToPool(SocketType_Horn, "127.0.0.1", Port());
    mgr.ConnectSocket(SocketType_Horn, 2);
    EXPECT_EQ(mgr.FindGroup(SocketType_Horn)->ConnectingUnits().size(), 2u);
}

TEST_F(TCPClientMgrTest, ConnectResultIsLoggedAndReportedForEveryRequest) {
    mgr.AddIpToPool(SocketType_Login, "127.0.0.1", Port());
    mgr.ConnectSocket(SocketType_Login, 1);
    mgr.ConnectSocket(SocketType_Login, 1);
    // The second request comes before the first is answered, and each still gets its own result.
    ASSERT_TRUE(WaitFor([&] { return connects.size() == 2; }));
    EXPECT_EQ(connects, (std::vector<std::pair<int32_t, bool>>{{0, true}, {0, true}}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Socket 0 connect:True"));

    mgr.AddIpToPool(SocketType_Bank, "127.0.0.1", RefusingPort());
    mgr.ConnectSocket(SocketType_Bank, 1);
    // 5 s of game time, enough for the failure to be reported even though the address refuses.
    Frames(20);
    EXPECT_EQ(connects.back(), std::make_pair(int32_t(SocketType_Bank), false));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Socket 3 connect:False"));
}

TEST_F(TCPClientMgrTest, LossIsLoggedAsAnErrorAndReported) {
    Connect(SocketType_Login);
    // Makes the server close the connection, which the client sees as a loss and not as its own
    // closing.
    server.Broadcast("close 1001 bye");
    ASSERT_TRUE(WaitFor([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int32_t>{0});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Socket 0 call error function."));
}

TEST_F(TCPClientMgrTest, SendChoosesTheGroupAndReportsADisconnectedOne) {
    std::vector<std::pair<float, std::vector<int32_t>>> overlays;
    engine.GetServices().Set(NetLoadingHook{[&](float t, std::vector<int32_t> ids) { overlays.emplace_back(t, ids); }});

    mgr.SendPacket(1, SocketType_Task, {101});
    EXPECT_EQ(mgr.GroupCount(), 0u); // no group: nothing at all
    EXPECT_TRUE(errors.empty());

    // Clearing the pool is used here to create a group that has no connection. Sending on it
    // reports an error, without a log line and without an overlay.
    mgr.ClearIpPool(SocketType_Task);
    log.Clear();
    mgr.SendPacket(1, SocketType_Task, {101});
    EXPECT_EQ(errors, std::vector<int32_t>{4});
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(overlays.empty());

    Connect(SocketType_Login);
    // An empty list of awaited replies shows no overlay; the next call names two replies and shows
    // exactly one.
    mgr.SendPacket(2, std::vector<uint8_t>{0xAA}, SocketType_Login, {});
    EXPECT_TRUE(overlays.empty());
    mgr.SendPacket(3, SocketType_Login, {101, 102});
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0].first, 10.0f);
    EXPECT_EQ(overlays[0].second, (std::vector<int32_t>{101, 102}));
    ASSERT_TRUE(WaitFor([&] { return server.ReceivedBinary().size() == 2; }));
    // Each message starts with its command id in four bytes, so packet 3, sent without a payload,
    // is just those four.
    EXPECT_EQ(server.ReceivedBinary(), (std::vector<std::vector<uint8_t>>{{2, 0, 0, 0, 0xAA}, {3, 0, 0, 0}}));
}

TEST_F(TCPClientMgrTest, SendWithRepliesAndNoOverlayWiredStillSends) {
    Connect(SocketType_Login);
    // Connecting writes to the log, so it is emptied to show that sending without an overlay hook
    // adds nothing.
    log.Clear();
    mgr.SendPacket(4, SocketType_Login, {7});
    ASSERT_TRUE(WaitFor([&] { return server.ReceivedBinary().size() == 1; }));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TCPClientMgrTest, QueriesAndPoolsOnTypesNeverMentioned) {
    // Asking, starting the heartbeat and closing must not create a group, unlike the pool calls
    // below.
    EXPECT_FALSE(mgr.SocketConnected(SocketType_Bank));
    mgr.StartHeatBeat(SocketType_Bank);
    mgr.CloseSocket(SocketType_Bank);
    EXPECT_EQ(mgr.GroupCount(), 0u);

    mgr.AddIpToPool(SocketType_Horn, "a", "1");
    mgr.AddIpToPool(SocketType_Task, "b", "2");
    // Without a type, the pools of all groups are emptied, but the groups stay.
    mgr.ClearIpPool();
    EXPECT_TRUE(mgr.FindGroup(SocketType_Horn)->IpPool().empty());
    EXPECT_TRUE(mgr.FindGroup(SocketType_Task)->IpPool().empty());
    mgr.StartHeatBeat(SocketType_Horn);
    EXPECT_TRUE(mgr.FindGroup(SocketType_Horn)->NeedHeatBeat());
}

TEST_F(TCPClientMgrTest, CloseSocketClosesWithoutCallbacks) {
    Connect(SocketType_Login);
    connects.clear();
    mgr.CloseSocket(SocketType_Login);
    EXPECT_FALSE(mgr.SocketConnected(SocketType_Login));
    ASSERT_TRUE(server.WaitEnded(1));
    // 6.25 s of game time, longer than the 5 s connect time-out, so a late answer would show up.
    Frames(25);
    EXPECT_TRUE(connects.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TCPClientMgrTest, AfterOnDestroyNoCallbackRuns) {
    Connect(SocketType_Login);
    connects.clear();
    mgr.OnDestroy();
    EXPECT_FALSE(mgr.SocketConnected(SocketType_Login));
    ASSERT_TRUE(server.WaitEnded(1));
    // The manager can still connect after OnDestroy. That allows a real connect and a real loss to
    // happen, both of which must stay silent.
    mgr.ConnectSocket(SocketType_Login, 1);
    ASSERT_TRUE(WaitFor([&] { return mgr.SocketConnected(SocketType_Login); }));
    server.Broadcast("close 1000 x");
    ASSERT_TRUE(WaitFor([&] { return !mgr.SocketConnected(SocketType_Login); }));
    EXPECT_TRUE(connects.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TCPClientMgrTest, GroupsMadeByACallbackDuringTheFrameStepAreSafe) {
    mgr.OnSocketConnectResult = [this](WebClientGroup&) {
        // Creates types 1 to 39 while Update is still going through the groups; with type 0 that
        // makes 40.
        for (int32_t t = 1; t < 40; ++t) mgr.ClearIpPool(t);
    };
    mgr.ConnectSocket(SocketType_Login, 1); // no address: answered by the time-out inside Update
    Frames(20);
    EXPECT_EQ(mgr.GroupCount(), 40u);
    // One more frame updates the groups that were added in the middle of the last one.
    Frames(1);
}

TEST_F(TCPClientMgrTest, DefaultServersFillThePoolsInOrder) {
    mgr.AddIpToPool(SocketType_Room, "old", "1");
    mgr.AddIpToPool(SocketType_Login, "old", "1");
    // Only the addresses are set, so the ports expected below are the defaults of IPConfig.
    IPConfig servers;
    servers.loginIP = "login.example.net";
    servers.bankIP = "10.1.0.3";
    servers.hornIP = "10.1.0.2";
    servers.taskIP = "10.1.0.4";
    engine.GetServices().Get<AppConfig>().servers = servers;
    IPConfigPools::InitIPConfig(engine);

    // The old Room address is gone with nothing in its place, and Login holds only the new one.
    EXPECT_TRUE(mgr.FindGroup(SocketType_Room)->IpPool().empty());
    struct Case {
        int32_t type;
        const char* ip;
        const char* port;
    };
    for (const Case& c : {Case{0, "login.example.net", "9009"}, Case{3, "10.1.0.3", "8003"},
                          Case{2, "10.1.0.2", "16090"}, Case{4, "10.1.0.4", "16058"}}) {
        const auto& pool = mgr.FindGroup(c.type)->IpPool();
        ASSERT_EQ(pool.size(), 1u) << c.type;
        EXPECT_EQ(pool[0]->ip, c.ip);
        EXPECT_EQ(pool[0]->port, c.port);
    }
}

// The root pumps the manager from its frame step and shuts it down at quit, after the scripts.
class NetworkPumpTest : public test::NetFixture {
protected:
    // The network is set up before GameMgr runs its first frame.
    NetworkPumpTest() {
        SetUpNetwork(engine);
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
    }
};

TEST_F(NetworkPumpTest, PoolsStartWithTheConfiguredServers) {
    const TCPClientMgr& mgr = TCPClientMgr::Instance(engine);
    const IPConfig& servers = engine.GetServices().Get<AppConfig>().servers;
    ASSERT_EQ(mgr.GroupCount(), 4u);
    ASSERT_EQ(mgr.FindGroup(SocketType_Login)->IpPool().size(), 1u);
    EXPECT_EQ(mgr.FindGroup(SocketType_Login)->IpPool()[0]->ip, servers.loginIP);
    EXPECT_EQ(mgr.FindGroup(SocketType_Task)->IpPool()[0]->port, servers.taskPort);
}

TEST_F(NetworkPumpTest, EveryFrameStepsTheManager) {
    TCPClientMgr& mgr = TCPClientMgr::Instance(engine);
    int answers = 0;
    mgr.OnSocketConnectResult = [&](WebClientGroup&) { ++answers; };
    // The manager is never updated by the test itself, so an answer proves that the engine's frame
    // step does it.
    mgr.ConnectSocket(SocketType_Room, 1); // no address: only the time-out answers
    // 19 frames are 4.75 s, just short of the time-out; the next one reaches 5 s.
    for (int i = 0; i < 19; ++i) engine.Step(0.25);
    EXPECT_EQ(answers, 0);
    engine.Step(0.25);
    EXPECT_EQ(answers, 1);
}

TEST_F(NetworkPumpTest, QuitClosesTheScriptStateFirstThenEveryConnection) {
    TCPClientMgr& mgr = TCPClientMgr::Instance(engine);
    // Drops the configured login address, so that the test server is the only one to connect to.
    mgr.ClearIpPool(SocketType_Login);
    mgr.AddIpToPool(SocketType_Login, "127.0.0.1", Port());
    mgr.ConnectSocket(SocketType_Login, 1);
    ASSERT_TRUE(WaitFor([&] { return mgr.SocketConnected(SocketType_Login); }));
    // Keeps a copy of the pump, so the replacement can look at the script state and then still run
    // the real shutdown.
    const NetworkPump pump = engine.GetServices().Get<NetworkPump>();
    // Starts as true, so the check also fails if the shutdown is never called.
    bool stateOpenAtShutdown = true;
    engine.GetServices().Set(NetworkPump{pump.update, [&, pump] {
                                             stateOpenAtShutdown = State() != nullptr && State()->L() != nullptr;
                                             pump.shutdown();
                                         }});
    engine.Quit();
    EXPECT_FALSE(stateOpenAtShutdown);
    EXPECT_FALSE(mgr.SocketConnected(SocketType_Login));
    EXPECT_TRUE(server.WaitEnded(1));
}

} // namespace
