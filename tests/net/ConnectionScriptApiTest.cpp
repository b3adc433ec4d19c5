/*
 * Runs Lua chunks that open, use and lose connections, then checks the globals they leave behind
 * and the frames the loopback server received. A chunk only registers callbacks and starts the
 * work; results that need network traffic come later, so the C++ side polls with WaitFor before
 * comparing. The tests go from the shared manager to a manager, a unit and a group that the script
 * creates itself. The root steps only the shared manager, so the script calls Update on its own
 * manager, and on its group to have a loss reported.
 */
#include "core/GameMgr.h"
#include "net/NetFixture.h"
#include "net/NetSetup.h"

#include <string>
#include <vector>

using namespace lumbera;

namespace {

// Content driving connections through the script API, against the loopback server; the root pumps the
// socket manager every frame.
class ConnectionScriptApi : public test::NetFixture {
protected:
    // The network is set up before GameMgr is created, and one frame runs before the Lua state is
    // checked. PORT becomes a Lua string because the address pools are given their port as text.
    void SetUp() override {
        SetUpNetwork(engine);
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
        ASSERT_NE(State(), nullptr);
        Lua("PORT = '" + Port() + "'");
    }
    // Compares the text form of a global, so a boolean is awaited as "true"; until the callback
    // has run, the values differ and polling goes on.
    bool WaitForGlobal(const std::string& name, const std::string& value) {
        return WaitFor([&] { return Global(name) == value; });
    }
};

// Adding two delegates gives one that calls both in order, so a single connect result must leave
// exactly two log entries.
TEST_F(ConnectionScriptApi, ManagerConnectsSendsAndReportsThroughCombinedCallbacks) {
    Lua(R"(
        local mgr = TCPClientMgr.Instance
        same = mgr == TCPClientMgr.Instance
        log = {}
        function first(g) log[#log + 1] = g.socketType .. ":" .. tostring(g.isConnect) .. ":" .. g.status end
        function second(g) log[#log + 1] = "second" end
        mgr.OnSocketConnectResult = TCPClientMgr_DelegateSocketConnect(first) + TCPClientMgr_DelegateSocketConnect(second)
        mgr:ClearIpPool(0)
        mgr:AddIpToPool(0, "127.0.0.1", PORT)
        mgr:ConnectSocket(0, 1)
        got = {}
        NetPacketCenter.RegistLuaReceiveFunc(NetPacketCenter_PostReceiveBytes(function(cmd, socket, bytes)
            got[#got + 1] = cmd .. ":" .. socket .. ":" .. bytes
        end))
    )");
    EXPECT_EQ(Global("same"), "true");
    ASSERT_TRUE(WaitFor([&] {
        Lua("n = #log");
        return Global("n") == "2";
    }));
    // The payload is optional and stands before the socket type. "\170" is a decimal escape in
    // Lua, the byte AA.
    Lua(R"(
        joined = table.concat(log, ",")
        connected = TCPClientMgr.Instance:SocketConnected(0)
        TCPClientMgr.Instance:SendPacket(258, "\170", 0, {})
        TCPClientMgr.Instance:SendPacket(9, 0, {})
    )");
    EXPECT_EQ(Global("joined"), "0:true:2,second");
    EXPECT_EQ(Global("connected"), "true");
    ASSERT_TRUE(WaitFor([&] { return server.ReceivedBinary().size() == 2; }));
    // Command 258 is 0x0102, sent low byte first as 02 01 00 00 and followed by the payload;
    // command 9 has no payload, so its frame is those four bytes alone.
    EXPECT_EQ(server.ReceivedBinary(),
              (std::vector<std::vector<uint8_t>>{{0x02, 0x01, 0x00, 0x00, 0xAA}, {0x09, 0x00, 0x00, 0x00}}));
    ASSERT_TRUE(WaitFor([&] {
        Lua("n = #got");
        return Global("n") == "2";
    }));
    Lua("echo = table.concat(got, ',')");
    EXPECT_EQ(Global("echo"), "258:0:\xAA,9:0:");

    // Removing one handler leaves the other; a request while connected is answered at once.
    Lua(R"(
        local mgr = TCPClientMgr.Instance
        mgr.OnSocketConnectResult = mgr.OnSocketConnectResult - TCPClientMgr_DelegateSocketConnect(second)
        log = {}
        mgr:ConnectSocket(0, 1)
        joined = table.concat(log, ",")
        mgr.OnSocketConnectResult = nil
        cleared = mgr.OnSocketConnectResult == nil
    )");
    // Read without waiting, so the handler ran inside ConnectSocket. The removal used a newly made
    // delegate, which shows that handlers are matched by their Lua function and not by the wrapper
    // object.
    EXPECT_EQ(Global("joined"), "0:true:2");
    EXPECT_EQ(Global("cleared"), "true");
}

// Clearing the pool of type 5 is enough to create its group: the send before it reports nothing,
// the send after it reports one error.
TEST_F(ConnectionScriptApi, ManagerErrorsAndSeparateManagers) {
    Lua(R"(
        local mgr = TCPClientMgr.Instance
        errs = 0
        mgr.OnSocketHasError = TCPClientMgr_DelegateSocketError(function(g) errs = errs + 1; lastType = g.socketType end)
        mgr:SendPacket(1, 5, {})        -- no group for type 5: nothing
        before = errs
        mgr:ClearIpPool(5)
        mgr:SendPacket(1, "x", 5, {11}) -- a group that is not connected
        unknown = mgr:SocketConnected(1)
        other = TCPClientMgr.New()
        distinct = other ~= mgr
        other:AddIpToPool(2, "127.0.0.1", PORT)
        other:StartHeatBeat(2)
        other:ConnectSocket(2, 1)
        mixed = pcall(function() return TCPClientMgr_DelegateSocketError(print) + TCPClientMgr_DelegateSocketConnect(print) end)
    )");
    EXPECT_EQ(Global("before"), "0");
    EXPECT_EQ(Global("errs"), "1");
    EXPECT_EQ(Global("lastType"), "5");
    EXPECT_EQ(Global("unknown"), "false");
    EXPECT_EQ(Global("distinct"), "true");
    // Adding delegates of two different kinds raises a Lua error, which pcall turns into false.
    EXPECT_EQ(Global("mixed"), "false");
    // A manager of a script's own is not pumped by the root: the script steps it.
    ASSERT_TRUE(WaitFor([&] {
        // The state is read before the step, so a connection made by this Update is seen on the
        // next round.
        Lua("up = other:SocketConnected(2); other:Update()");
        return Global("up") == "true";
    }));
    Lua("other:OnDestroy(); down = other:SocketConnected(2)");
    EXPECT_EQ(Global("down"), "false");
}

// Callbacks compare their argument with u to prove that the script gets the same unit back, not
// another wrapper for it.
TEST_F(ConnectionScriptApi, UnitFromScript) {
    Lua(R"(
        u = WebClientUnit.New(2)
        kind = u.socketType
        u:SetCbOnReceiveProto(function(cmd, socket, bytes) got = cmd .. ":" .. socket .. ":" .. bytes end)
        u:SetSocketErrorCallBack(function(unit) lost = unit == u end)
        entry = WebClientGroup.IPInfo.New(0, "127.0.0.1", PORT)
        u:BeginConnect(entry, function(unit) opened = tostring(unit.isConnect) .. tostring(unit == u) end)
        held = entry.ipUsed and u.socketGroupIPInfo == entry
        u.sendHeatBeat = true
        beat = u.sendHeatBeat
    )");
    EXPECT_EQ(Global("kind"), "2");
    // The address entry is taken as soon as BeginConnect returns, before the connection is open,
    // and must be free again after the loss.
    EXPECT_EQ(Global("held"), "true");
    EXPECT_EQ(Global("beat"), "true");
    ASSERT_TRUE(WaitForGlobal("opened", "truetrue"));
    Lua(R"(u:SendPacket(5, "ab"))");
    ASSERT_TRUE(WaitForGlobal("got", "5:2:ab"));

    server.Broadcast("close 1000 bye");
    ASSERT_TRUE(WaitForGlobal("lost", "true"));
    // A malformed port raises a Lua error, while an unusable host is answered through the callback
    // with isConnect false, already within this chunk.
    Lua(R"(
        released = not entry.ipUsed and u.socketGroupIPInfo == nil
        local ok, err = pcall(u.BeginConnect, u, WebClientGroup.IPInfo.New(0, "127.0.0.1", "9x"), nil)
        badPort = tostring(ok) .. "|" .. err
        failed = nil
        u:BeginConnect("bad host", 80, function(unit) failed = tostring(unit.isConnect) end)
        u:Close()
        closed = u.isConnect
    )");
    EXPECT_EQ(Global("released"), "true");
    EXPECT_NE(Global("badPort")->find("false|"), std::string::npos);
    EXPECT_NE(Global("badPort")->find("Port '9x' of server '127.0.0.1' is not a decimal 32-bit number"),
              std::string::npos);
    EXPECT_EQ(Global("failed"), "false");
    EXPECT_EQ(Global("closed"), "false");
}

// The group's status goes from 1 while connecting to 2 when connected and back to 0 after the
// loss. A clone made meanwhile takes the new type and starts at 0.
TEST_F(ConnectionScriptApi, GroupFromScript) {
    Lua(R"(
        g = WebClientGroup.New(1)
        g:AddIPToPool("127.0.0.1", PORT)
        g:SetAliveCount(1)
        g:SetCbOnSocketError(function(x) gerr = (gerr or 0) + 1 end)
        g:StartHeatBeat()
        g:BeginConnect(function(x) answer = tostring(x.isConnect) .. x.status .. tostring(x == g) end)
        waiting = g.status
        copy = g:Clone(4)
        copyType = copy.socketType
        copyIdle = copy.status
    )");
    EXPECT_EQ(Global("waiting"), "1");
    EXPECT_EQ(Global("copyType"), "4");
    EXPECT_EQ(Global("copyIdle"), "0");
    ASSERT_TRUE(WaitForGlobal("answer", "true2true"));
    // The receive function is passed bare here, without the NetPacketCenter_PostReceiveBytes
    // wrapper used for the manager; both forms work.
    Lua(R"(
        got = nil
        NetPacketCenter.RegistLuaReceiveFunc(function(cmd, socket, bytes) got = cmd .. ":" .. socket .. ":" .. bytes end)
        g:SendPacket(3, "z")
    )");
    ASSERT_TRUE(WaitForGlobal("got", "3:1:z"));
    server.Broadcast("drop");
    // The loss of an error event is reported by the group's next step, which the script drives.
    ASSERT_TRUE(WaitFor([&] {
        Lua("g:Update()");
        return Global("gerr") == "1";
    }));
    // Clearing and closing a group that is already idle must leave it at status 0.
    Lua(R"(
        idle = g.status
        g:ClearIpPool()
        g:CloseAll()
        after = tostring(g.isConnect) .. g.status
    )");
    EXPECT_EQ(Global("idle"), "0");
    EXPECT_EQ(Global("after"), "false0");
}

} // namespace
