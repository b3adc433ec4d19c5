/*
 * Checks how packets reach their callbacks by command id and how record classes are looked up,
 * first on a bare centre in C++, then from Lua on the engine's own centre. Callbacks append short
 * strings to one shared log, so a single comparison shows who ran, with what and in which order. A
 * packet goes to the callbacks of its id first and then to the one stored receive function. The
 * class tables are tested apart from dispatch: they map id to class and class to id, separately
 * for each socket type.
 */
#include "net/NetPacketCenter.h"
#include "core/GameMgr.h"
#include "net/TCP_Command.h"
#include "net/TCP_Head.h"
#include "script/state/ScriptState.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace lumbera;

namespace {

// Records the calls of its callbacks; a and b are distinct members, so distinct callbacks.
struct Recorder {
    // Points to the fixture's list instead of holding one, so calls made through several recorders
    // stay in one common order.
    std::vector<std::string>* calls;
    void A(const PacketInfo& p) { calls->push_back("a" + std::to_string(p.CmdID)); }
    void B(const PacketInfo& p) { calls->push_back("b" + std::to_string(p.CmdID)); }
};

// The members refer to one another: rec points to calls, and a and b are bound to rec. Each test
// gets a fresh fixture, so registrations and recorded calls never carry over.
struct Center : ::testing::Test {
    NetPacketCenter center;
    std::vector<std::string> calls;
    Recorder rec{&calls};
    PacketCallback a = PacketCallback::Of<&Recorder::A>(rec);
    PacketCallback b = PacketCallback::Of<&Recorder::B>(rec);

    // Sends two payload bytes on socket 3, which is where the "/3/2" in the expected strings comes
    // from.
    void Dispatch(int32_t cmd) { center.MessageDispatch(PacketInfo(cmd, 0, std::vector<uint8_t>{1, 2}, 3)); }
    void StoreScriptStandIn() {
        // Writes id, socket and byte count: command 5 sent by Dispatch is recorded as "s5/3/2".
        center.RegistLuaReceiveFunc([this](int32_t cmd, int32_t socket, const std::vector<uint8_t>& bytes) {
            calls.push_back("s" + std::to_string(cmd) + "/" + std::to_string(socket) + "/" +
                            std::to_string(bytes.size()));
        });
    }
};

TEST_F(Center, CallbacksRunBeforeTheReceiveFunctionInOrderAdded) {
    StoreScriptStandIn();
    center.RegisterRequest(5, a);
    center.RegisterRequest(5, b);
    center.RegisterRequest(5, a); // added twice: called twice
    Dispatch(5);
    Dispatch(6); // no callback: only the receive function
    EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b5", "a5", "s5/3/2", "s6/3/2"}));
}

TEST_F(Center, NothingStoredDispatchesNothing) {
    // With neither callbacks nor a receive function stored, a null packet, an unknown id and an
    // absent payload must all pass without a call or an exception.
    center.MessageDispatch(nullptr);
    Dispatch(42);
    center.MessageDispatch(PacketInfo(1, 0, std::nullopt, 0));
    EXPECT_TRUE(calls.empty());
    StoreScriptStandIn();
    center.MessageDispatch(PacketInfo(1, 0, std::nullopt, 0)); // an absent payload reaches scripts empty
    EXPECT_EQ(calls, (std::vector<std::string>{"s1/0/0"}));
}

TEST_F(Center, UnregisterRemovesTheLastEqualCallbackAndKeepsTheEntry) {
    center.RegisterRequest(5, a);
    center.RegisterRequest(5, b);
    // Equality rests on the object and the member bound, so a caller need not keep the callback it
    // registered.
    center.UnRegisterRequest(5, PacketCallback::Of<&Recorder::A>(rec)); // an equal one made later
    Dispatch(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"b5"}));
    center.UnRegisterRequest(5, b);
    // An emptied list reads as null while the entry itself stays, so the two queries answer
    // different questions: null here doesn't mean the id was never registered.
    EXPECT_EQ(center.GetPacketRegister(5), nullptr);
    EXPECT_TRUE(center.HasRequestEntry(5));
    center.UnRegisterRequest(5, b); // nothing left to remove
    center.UnRegisterRequest(9, a); // no entry: left alone
    // Unregistering from an unknown id must not create an entry as a side effect.
    EXPECT_FALSE(center.HasRequestEntry(9));

    // Of equal callbacks the last one goes: with a, b, a the order left is a, b.
    calls.clear();
    center.RegisterRequest(7, a);
    center.RegisterRequest(7, b);
    center.RegisterRequest(7, a);
    center.UnRegisterRequest(7, a);
    Dispatch(7);
    // Removing the first a instead would leave b, a and record "b7", "a7", so the order shows
    // which of the two went.
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
    // Stops the test here on null, because the next check dereferences the result.
    ASSERT_NE(center.GetPacketRegister(7), nullptr);
    EXPECT_EQ(center.GetPacketRegister(7)->size(), 2u);

    // Another object with the same member is another callback.
    Recorder other{&calls};
    center.UnRegisterRequest(7, PacketCallback::Of<&Recorder::A>(other));
    EXPECT_EQ(center.GetPacketRegister(7)->size(), 2u);
}

TEST_F(Center, ChangesDuringADispatchTakeEffectFromTheNextPacket) {
    // The first callback removes itself and b, and adds a new one; this packet still calls a and b once each.
    PacketCallback late(&calls, &calls, [this](const PacketInfo&) { calls.push_back("late"); });
    // The two pointers are the callback's identity and the function is what runs. The lambda
    // captures by reference, so late has to be declared before it and outlive both dispatches.
    PacketCallback selfRemover(&rec, &late, [&](const PacketInfo& p) {
        calls.push_back("self" + std::to_string(p.CmdID));
        // Equal to selfRemover although its function is null: only the two pointers are compared.
        center.UnRegisterRequest(5, PacketCallback(&rec, &late, nullptr));
        center.UnRegisterRequest(5, b);
        center.RegisterRequest(5, late);
    });
    center.RegisterRequest(5, selfRemover);
    center.RegisterRequest(5, b);
    Dispatch(5);
    // b is already unregistered when its turn comes, yet it runs, and late doesn't: the packet
    // uses the callbacks as they stood when its dispatch began.
    EXPECT_EQ(calls, (std::vector<std::string>{"self5", "b5"}));
    calls.clear();
    Dispatch(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(Center, AnExceptionFromACallbackSkipsTheRestOfThePacket) {
    StoreScriptStandIn();
    center.RegisterRequest(5, PacketCallback(&rec, &rec, [](const PacketInfo&) { throw std::runtime_error("boom"); }));
    center.RegisterRequest(5, b);
    // The exception passes through MessageDispatch to the caller. Both b and the receive function
    // come after the throwing callback, so nothing is recorded.
    EXPECT_THROW(Dispatch(5), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    Dispatch(6); // the next packet is dispatched as usual
    EXPECT_EQ(calls, (std::vector<std::string>{"s6/3/2"}));
}

TEST_F(Center, RecordClassTablesPerSocketType) {
    center.AddReflect<TCP_Command>(3, 0);
    center.AddReflect<TCP_Head>(4, 0);
    // The sub id has no influence on the lookup: 0, 1 and -7 all find the class registered under
    // 3.
    for (int sub : {0, 1, -7}) EXPECT_EQ(center.GetPacketType(3, sub, 0), &TCP_Command::StaticClass());
    EXPECT_EQ(center.GetPacketType(3, 0, 1), nullptr);  // socket type without tables
    EXPECT_EQ(center.GetPacketType(99, 0, 0), nullptr); // unknown id

    // GetPacketID writes the command id only on success and leaves the sub id as passed in. The
    // odd start values -1 and 77 make an unwanted write visible.
    int32_t cmd = -1, sub = 77;
    EXPECT_TRUE(center.GetPacketID(TCP_Head{}, cmd, sub, 0));
    EXPECT_EQ(cmd, 4);
    EXPECT_EQ(sub, 77);
    cmd = -1;
    EXPECT_FALSE(center.GetPacketID(TCP_Head{}, cmd, sub, 2));
    EXPECT_EQ(cmd, -1);

    // A later registration replaces both directions.
    center.AddReflect<TCP_Command>(8, 0);
    // TCP_Command was registered under 3 and is now under 8 as well; the lookup by class answers
    // with the later id.
    EXPECT_TRUE(center.GetPacketID(TCP_Command{}, cmd, sub, 0));
    EXPECT_EQ(cmd, 8);

    center.RemoveReflect(4, 0);
    EXPECT_EQ(center.GetPacketType(4, 0, 0), nullptr);
    EXPECT_FALSE(center.GetPacketID(TCP_Head{}, cmd, sub, 0));
    center.RemoveReflect(4, 5); // socket type without tables: left alone
    // Written as try and catch because the text of the exception is checked too. Id 4 was removed
    // just above, so this second removal has to raise.
    try {
        center.RemoveReflect(4, 0);
        ADD_FAILURE() << "an unregistered id must raise";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "NetPacketCenter.RemoveReflect: command id 4 is not registered for socket type 0");
    }
    // Removing the stale id 3 of a class now registered under 8 keeps the class's current reverse entry.
    center.RemoveReflect(3, 0);
    EXPECT_TRUE(center.GetPacketID(TCP_Command{}, cmd, sub, 0));
    EXPECT_EQ(cmd, 8);
}

// The centre as content uses it, through real Lua.
class NetPacketCenterScript : public test::CoreFixture {
protected:
    // Runs one frame with GameMgr in place before asking for the script state. If the assertion
    // fails, the test body is not run, so no test calls Lua without a state.
    void SetUp() override {
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
        ASSERT_NE(State(), nullptr);
    }
    // The same object that the Lua functions work on, so a packet dispatched from C++ reaches a
    // function registered in a script.
    NetPacketCenter& center() { return engine.Singleton<NetPacketCenter>(); }
};

// The second receive function replaces the first, so "first" never shows up in the log.
TEST_F(NetPacketCenterScript, ReceiveFunctionGetsIdSocketAndBytes) {
    Lua(R"(
        log = {}
        NetPacketCenter.RegistLuaReceiveFunc(function() log[#log + 1] = "first" end)
        NetPacketCenter.RegistLuaReceiveFunc(NetPacketCenter_PostReceiveBytes(function(cmd, socket, bytes)
            log[#log + 1] = cmd .. "/" .. socket .. "/" .. #bytes .. "/" .. bytes:byte(2)
        end))
        NetPacketCenter.RegistLuaClass({})
    )");
    // Zero bytes don't end the string: all three bytes arrive, and bytes:byte(2), counted from 1,
    // is 200. This gives "-2/4/3/200".
    center().MessageDispatch(PacketInfo(-2, 0, std::vector<uint8_t>{0, 200, 0}, 4));
    // The doubled backslashes leave the escapes to Lua, which builds the two bytes 0 and 9; the
    // entry is "7/1/2/9".
    Lua("NetPacketCenter.MessageDispatch(7, 1, '\\0\\9'); joined = table.concat(log, ',')");
    EXPECT_EQ(Global("joined"), "-2/4/3/200,7/1/2/9");
}

// Functions are matched by identity, so a script unregisters with the same function value it
// registered. selfRemoving is a local function, which lets its body name itself.
TEST_F(NetPacketCenterScript, ScriptCallbacksRegisterAndUnregisterByFunction) {
    Lua(R"(
        log = {}
        local function a(cmd) log[#log + 1] = "a" .. cmd end
        local function b(cmd, socket, bytes) log[#log + 1] = "b" .. cmd .. ":" .. #bytes end
        local function selfRemoving(cmd)
            log[#log + 1] = "r"
            NetPacketCenter.UnRegisterRequest(cmd, selfRemoving)
        end
        NetPacketCenter.RegistLuaReceiveFunc(function(cmd) log[#log + 1] = "s" .. cmd end)
        NetPacketCenter.RegisterRequest(5, a)
        NetPacketCenter.RegisterRequest(5, selfRemoving)
        NetPacketCenter.RegisterRequest(5, b)
        NetPacketCenter.MessageDispatch(5, 0, "xy")
        NetPacketCenter.MessageDispatch(5, 0)
        count = NetPacketCenter.GetPacketRegister(5)
        NetPacketCenter.UnRegisterRequest(5, a)
        NetPacketCenter.UnRegisterRequest(5, b)
        gone = tostring(NetPacketCenter.GetPacketRegister(5))
        unknown = tostring(NetPacketCenter.GetPacketRegister(1234))
        joined = table.concat(log, ",")
    )");
    // The first packet carries "xy" and gives a5, r, b5:2, s5. The second has no payload, which
    // arrives as an empty string, and r has removed itself: a5, b5:0, s5.
    EXPECT_EQ(Global("joined"), "a5,r,b5:2,s5,a5,b5:0,s5");
    // Lua gets the number of callbacks, not the list: a and b are left after the self-removal.
    EXPECT_EQ(Global("count"), "2");
    EXPECT_EQ(Global("gone"), "nil");
    EXPECT_EQ(Global("unknown"), "nil");
    EXPECT_TRUE(center().HasRequestEntry(5));
}

// Scripts handle record classes by name. GetPacketID returns success, command id and sub id as
// three results, since Lua has no reference parameters.
TEST_F(NetPacketCenterScript, RecordClassesByNameAndErrors) {
    center().AddReflect<TCP_Command>(3, 0);
    Lua(R"(
        t1, t2 = NetPacketCenter.GetPacketType(3, 0, 0), NetPacketCenter.GetPacketType(3, 99, 0)
        none = tostring(NetPacketCenter.GetPacketType(3, 0, 1))
        ok, cmd, sub = NetPacketCenter.GetPacketID(t1, -1, 6, 0)
        nok, ncmd = NetPacketCenter.GetPacketID("NoSuchRecord", -1, 6, 0)
    )");
    EXPECT_EQ(Global("t1"), TCP_Command::StaticClass().name);
    EXPECT_EQ(Global("t2"), Global("t1"));
    EXPECT_EQ(Global("none"), "nil");
    EXPECT_EQ(Global("ok"), "true");
    EXPECT_EQ(Global("cmd"), "3");
    EXPECT_EQ(Global("sub"), "6");
    EXPECT_EQ(Global("nok"), "false");
    // An unknown class name is no error: the result is false and the command id passed in comes
    // back.
    EXPECT_EQ(Global("ncmd"), "-1");
    // Searches within the message, so text that surrounds it in the script error doesn't matter.
    EXPECT_NE(ErrorOf("NetPacketCenter.RemoveReflect(9, 0)")
                  .find("NetPacketCenter.RemoveReflect: command id 9 is not registered for socket type 0"),
              std::string::npos);
    Lua("NetPacketCenter.RemoveReflect(3, 0); NetPacketCenter.RemoveReflect(3, 4)");
    EXPECT_EQ(center().GetPacketType(3, 0, 0), nullptr);
    // A script error in a callback leaves the dispatch and reaches the dispatching script.
    Lua(R"(
        reached = false
        NetPacketCenter.RegistLuaReceiveFunc(function() reached = true end)
        NetPacketCenter.RegisterRequest(8, function() error("bad packet") end)
    )");
    // As with a C++ exception, the receive function is skipped, which the untouched reached flag
    // shows.
    EXPECT_NE(ErrorOf("NetPacketCenter.MessageDispatch(8, 0)").find("bad packet"), std::string::npos);
    EXPECT_EQ(Global("reached"), "false");
}

} // namespace
