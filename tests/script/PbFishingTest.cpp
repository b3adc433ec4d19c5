// The fishing demo's payloads between pb (the client's side, over the descriptor set protoc makes of the
// content's schema) and the game server's own reading and writing of them.
#include "PbFixture.h"

#include "tools/FishingProtocol.h"

namespace lumbera::script::test {
namespace {

// Plays client and server against each other without a network: Lua's pb encodes and decodes as
// the client, FishingProtocol as the server. The base fixture has already made the state and
// loaded pb, so the constructor only adds the fishing types. Messages cross in both directions
// through the Lua global wire.
class PbFishingTest : public PbFixture {
protected:
    PbFishingTest() {
        const std::string proto = (lumbera::test::SourceDir() / "examples/fishing/content/Proto").string();
        // Without --include_imports the set holds Fishing.proto alone, not the files it might
        // import.
        const auto made = lumbera::test::RunProcess(
            kProtoc, {"--descriptor_set_out=" + Dir("fishing.pb"), "-I", proto, proto + "/Fishing.proto"});
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_EQ(made.status, 0) << made.err;
        state->RunString("assert(pb.loadfile('" + Dir("fishing.pb") + "'))", "=fishing");
    }

    FishingProtocol server;
};

TEST_F(PbFishingTest, ClientRequestsReachTheServer) {
    Eval("wire = pb.encode('fishing.FireReq', {bullet = 7, angle = 0.25, target = 3})", "wire");
    const auto fire = server.ReadFireReq(Bytes("wire"));
    // Checked first, since the lines below dereference the result.
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->bullet, 7);
    EXPECT_EQ(fire->angle, 0.25f);
    EXPECT_EQ(fire->target, 3);

    Eval("wire = pb.encode('fishing.LoginReq', {name = 'ann'})", "wire");
    EXPECT_EQ(server.ReadLoginReq(Bytes("wire")), "ann");
    Eval("wire = pb.encode('fishing.EnterRoomReq', {room_id = 2})", "wire");
    EXPECT_EQ(server.ReadEnterRoomReq(Bytes("wire")), 2);
}

TEST_F(PbFishingTest, ServerRepliesReachTheClient) {
    // In order: id, kind, path and reward, as the expected tables below spell out.
    const FishingCreature eel{9, 4, 7, 80};
    struct Case {
        const char* type;
        std::string bytes;
        const char* lua;
    };
    // Only fields named in the lua column are compared. Zeros listed there, such as result = 0,
    // must come back as 0, not nil.
    const Case cases[] = {
        {"LoginRep", server.LoginRep({0, 3, "ann", 1000}), "{result = 0, session = 3, nickname = 'ann', coins = 1000}"},
        {"RoomListRep", server.RoomListRep({{3, "Dragon Deep", 1000, 2, 100}}),
         "{rooms = {{id = 3, name = 'Dragon Deep', min_coins = 1000, players = 2, bet = 100}}}"},
        {"EnterRoomRep", server.EnterRoomRep({0, 2, 1, 990, {eel}}),
         "{result = 0, room_id = 2, seat = 1, coins = 990, creatures = {{id = 9, kind = 4, path = 7, reward = 80}}}"},
        {"FireRep", server.FireRep({7, 1, 9, 80, 1070, {}, 2}),
         "{bullet = 7, result = 1, target = 9, reward = 80, coins = 1070}"},
        {"CreatureSpawn", server.CreatureSpawn({eel}), "{creatures = {{id = 9, kind = 4, path = 7, reward = 80}}}"},
        {"LeaveRoomRep", server.LeaveRoomRep({0, 5}), "{result = 0, coins = 5}"},
        {"Banner", server.Banner("Lucky catch!", 4), "{text = 'Lucky catch!', round = 4}"},
    };
    for (const Case& c : cases) {
        SetBytes("wire", c.bytes);
        // Gives the decode error, else the path of the first mismatch, else 'ok', so a failure
        // explains itself.
        EXPECT_EQ(Eval(std::string("local got, err = pb.decode('fishing.") + c.type +
                       "', wire); result = err or subset(" + c.lua + ", got) or 'ok'"),
                  ScriptValue(std::string("ok")))
            << c.type;
    }
}

} // namespace
} // namespace lumbera::script::test
