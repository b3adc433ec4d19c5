// The fishing demo through a real GameServer on loopback.
#include "GameServerFixture.h"

#include "tools/FishingProtocol.h"

#include <google/protobuf/text_format.h>

namespace lumbera {
namespace {

using namespace game_server_test;
using PbMessage = google::protobuf::Message;

// Speaks the fishing protocol as a client. Request puts a protobuf payload behind a command id,
// the inherited Ask sends it and waits for the reply id, and Parsed or Text decodes what came
// back. A test has to call Serve before Open, because Open reads the server's counters.
class FishingServerTest : public GameServerTest {
protected:
    // A request from its text form ("room_id: 2").
    std::vector<uint8_t> Request(int32_t cmd, const char* type, const std::string& text = {}) {
        auto m = protocol.New(type);
        // A misspelt field in the text form fails the test here, where the cause is visible,
        // rather than as an odd reply later.
        EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get())) << type << " " << text;
        return Message(cmd, m->SerializeAsString());
    }

    // The reply's message as text; the packet must carry one.
    std::string Text(const char* type, const std::string& packet) {
        const auto m = Parsed(type, packet);
        return m ? m->ShortDebugString() : "<no " + std::string(type) + ">";
    }

    std::unique_ptr<PbMessage> Parsed(const char* type, const std::string& packet) {
        // A packet starts with its four-byte command id, followed by the payload. Ask returns an
        // empty string when no reply came, and taking a substring at 4 of that would throw.
        if (packet.size() < 4) return nullptr;
        return protocol.Parse(type, std::string_view(packet).substr(4));
    }

    int64_t Field(const PbMessage& m, const char* name) {
        // The field must exist in the message. Protobuf reflection aborts when the getter does not
        // match the field's type, so the type picks the getter. A field the sender left out reads
        // as 0.
        const auto* f = m.GetDescriptor()->FindFieldByName(name);
        return f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_INT64 ? m.GetReflection()->GetInt64(m, f)
                                                                                 : m.GetReflection()->GetInt32(m, f);
    }

    std::string Login(Client& c, const std::string& name) {
        return Text("LoginRep",
                    Ask(c, Request(kFishingLogin, "LoginReq", "name: \"" + name + "\""), kFishingLoginReply));
    }

    FishingProtocol protocol;
};

TEST_F(FishingServerTest, LoginEnterAndFireUntilACatch) {
    // The seed has to match the FishingRooms object created below, which predicts the server's
    // creatures.
    Serve({.seed = 3});
    Client& a = Open();
    Client& b = Open();
    EXPECT_EQ(Login(a, "ann"), R"(session: 1 nickname: "ann" coins: 1000)");
    EXPECT_EQ(Login(b, "bob"), R"(session: 2 nickname: "bob" coins: 1000)");
    // Nobody has entered yet, so the player counts are 0 and do not appear in the text.
    EXPECT_EQ(Text("RoomListRep", Ask(a, Request(kFishingRoomList, "RoomListReq"), kFishingRoomListReply)),
              R"(rooms { id: 1 name: "Beginner Bay" bet: 1 } )"
              R"(rooms { id: 2 name: "Coral Reef" min_coins: 100 bet: 10 } )"
              R"(rooms { id: 3 name: "Dragon Deep" min_coins: 1000 bet: 100 })");

    const auto entered =
        Parsed("EnterRoomRep", Ask(a, Request(kFishingEnter, "EnterRoomReq", "room_id: 2"), kFishingEnterReply));
    ASSERT_TRUE(entered);
    EXPECT_EQ(Field(*entered, "result"), 0);
    EXPECT_EQ(Field(*entered, "coins"), 1000);
    // The creatures are the rules' own for this seed.
    FishingRooms same(3);
    std::string creatures;
    for (const FishingCreature& c : same.Creatures(2))
        creatures += " creatures { id: " + std::to_string(c.id) + " kind: " + std::to_string(c.kind) +
                     (c.path ? " path: " + std::to_string(c.path) : "") + " reward: " + std::to_string(c.reward) + " }";
    EXPECT_EQ(entered->ShortDebugString(), "room_id: 2 coins: 1000" + creatures);
    // The first 28 characters end inside the number 1000, after its first two digits. That is
    // enough to show seat 1 and leaves out the creature list already compared for the other
    // player.
    EXPECT_EQ(Text("EnterRoomRep", Ask(b, Request(kFishingEnter, "EnterRoomReq", "room_id: 2"), kFishingEnterReply))
                  .substr(0, 28),
              "room_id: 2 seat: 1 coins: 10");

    const int32_t target = same.Creatures(2).front().id;
    // Keeps the player's account independently: each fire takes the bet of 10 and adds the reward,
    // so a catch worth 80 raises the balance by 70.
    int64_t coins = 1000;
    std::unique_ptr<PbMessage> fire;
    // At 10 coins a fire, 1000 coins pay for exactly 100 fires.
    for (int bullet = 1; bullet <= 100; ++bullet) {
        fire =
            Parsed("FireRep",
                   Ask(a,
                       Request(kFishingFire, "FireReq",
                               "bullet: " + std::to_string(bullet) + " angle: 0.5 target: " + std::to_string(target)),
                       kFishingFireReply));
        ASSERT_TRUE(fire);
        EXPECT_EQ(Field(*fire, "bullet"), bullet);
        EXPECT_EQ(Field(*fire, "target"), target);
        coins += Field(*fire, "reward") - 10;
        EXPECT_EQ(Field(*fire, "coins"), coins);
        // Refusals have nonzero results as well, so the loop may end without a catch; the
        // assertion after it tells them apart.
        if (Field(*fire, "result") != 0) break;
    }
    ASSERT_EQ(Field(*fire, "result"), 1) << "caught";
    EXPECT_EQ(Field(*fire, "reward"), same.Creatures(2).front().reward);

    // Everyone in the room hears of the creature that replaces the caught one.
    for (Client* c : {&a, &b}) {
        // The spawn message is a packet of its own that nobody asked for, so it may not have
        // arrived along with the fire reply.
        ASSERT_TRUE(RunUntil([&] { return !c->WithCmd(kFishingSpawn).empty(); }));
        const auto spawn = Parsed("CreatureSpawn", c->WithCmd(kFishingSpawn).front());
        ASSERT_TRUE(spawn);
        EXPECT_TRUE(spawn->ShortDebugString().starts_with("creatures { id: 9 kind: ")) << spawn->ShortDebugString();
    }
    EXPECT_EQ(server->Counters().catches, 1u);
    EXPECT_TRUE(Logged("session 1 caught creature " + std::to_string(target) + " in room 2"));

    EXPECT_EQ(Text("LeaveRoomRep", Ask(a, Request(kFishingLeave, "LeaveRoomReq"), kFishingLeaveReply)),
              "coins: " + std::to_string(coins));
}

TEST_F(FishingServerTest, ASessionThatEndsLeavesItsRoom) {
    Serve();
    Client& a = Open();
    Client& b = Open();
    Login(a, "ann");
    Login(b, "bob");
    for (Client* c : {&a, &b}) Ask(*c, Request(kFishingEnter, "EnterRoomReq", "room_id: 1"), kFishingEnterReply);
    // Asks through the connection that stays open. Field 0 of the reply is the room list and its
    // element 0 is room 1; -1 stands for a reply that did not parse.
    const auto players = [&] {
        const auto list =
            Parsed("RoomListRep", Ask(a, Request(kFishingRoomList, "RoomListReq"), kFishingRoomListReply));
        return list ? Field(list->GetReflection()->GetRepeatedMessage(*list, list->GetDescriptor()->field(0), 0),
                            "players")
                    : -1;
    };
    EXPECT_EQ(players(), 2);
    b.socket->Close(1000, "bye");
    // Close only starts the shutdown, and the server handles it on its own thread. Asking for the
    // list before the session is counted as ended could still show 2 players.
    ASSERT_TRUE(server->WaitFor([](const GameServerCounters& c) { return c.ended == 1; }, kWaitLimit));
    EXPECT_EQ(players(), 1);
}

TEST_F(FishingServerTest, BannersReachFishingPlayersOnly) {
    Serve({.bannerPeriod = 20ms});
    Client& player = Open();
    Client& other = Open();
    Login(player, "ann");
    // This client logs in with the other login command, so it is connected and known to the server
    // but is not a fishing player.
    Ask(other, Message(kLogin, "old client"), kLoginReply);
    // Two banners are needed to compare their round numbers, which must follow each other without
    // a gap.
    ASSERT_TRUE(RunUntil([&] { return player.WithCmd(kFishingBanner).size() >= 2; }));
    const auto first = Parsed("Banner", player.WithCmd(kFishingBanner)[0]);
    const auto second = Parsed("Banner", player.WithCmd(kFishingBanner)[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Field(*second, "round"), Field(*first, "round") + 1);
    EXPECT_TRUE(first->ShortDebugString().starts_with("text: \"Lucky catch! ")) << first->ShortDebugString();
    // The echo reply comes after messages queued earlier, so a banner sent to this client by then
    // would already be here. Checking for none without this wait could pass too early.
    ASSERT_TRUE(StillAnswers(other));
    EXPECT_TRUE(other.WithCmd(kFishingBanner).empty());
}

TEST_F(FishingServerTest, RoomCommandsBeforeLoginAndPayloadsThatDoNotParse) {
    Serve();
    Client& c = Open();
    // The tag 0x0a announces a field of 5 bytes, but only 2 follow.
    const std::string junk("\x0a\x05"
                           "ab",
                           4); // a length past the end
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
        int32_t replyCmd;
        const char* replyType;
        std::string reply;
    };
    // Before login the room commands answer 2 whether or not the payload parses, so the login
    // check decides the result. A readable request still gets its room id or bullet echoed; an
    // unreadable one has nothing to echo.
    const Case before[] = {
        {"enter", Request(kFishingEnter, "EnterRoomReq", "room_id: 1"), kFishingEnterReply, "EnterRoomRep",
         "result: 2 room_id: 1"},
        {"fire", Request(kFishingFire, "FireReq", "bullet: 1"), kFishingFireReply, "FireRep", "bullet: 1 result: 2"},
        {"leave", Request(kFishingLeave, "LeaveRoomReq"), kFishingLeaveReply, "LeaveRoomRep", "result: 2"},
        {"bad enter", Message(kFishingEnter, junk), kFishingEnterReply, "EnterRoomRep", "result: 2"},
        {"bad fire", Message(kFishingFire, junk), kFishingFireReply, "FireRep", "result: 2"},
        {"bad login", Message(kFishingLogin, junk), kFishingLoginReply, "LoginRep", "result: 1"},
        {"empty name", Request(kFishingLogin, "LoginReq"), kFishingLoginReply, "LoginRep", "result: 1"},
    };
    for (const Case& k : before) EXPECT_EQ(Text(k.replyType, Ask(c, k.request, k.replyCmd)), k.reply) << k.what;

    Login(c, "ann");
    Ask(c, Request(kFishingEnter, "EnterRoomReq", "room_id: 1"), kFishingEnterReply);
    // After login the same junk gets a different result for each command: 1 for enter, 4 for fire
    // and 1 for leave. The unknown room 9 is also answered with 1, but echoes the room and reports
    // the coins.
    const Case after[] = {
        {"bad enter", Message(kFishingEnter, junk), kFishingEnterReply, "EnterRoomRep", "result: 1"},
        {"bad fire", Message(kFishingFire, junk), kFishingFireReply, "FireRep", "result: 4"},
        {"bad leave", Message(kFishingLeave, junk), kFishingLeaveReply, "LeaveRoomRep", "result: 1"},
        {"no such room", Request(kFishingEnter, "EnterRoomReq", "room_id: 9"), kFishingEnterReply, "EnterRoomRep",
         "result: 1 room_id: 9 coins: 1000"},
    };
    for (const Case& k : after) EXPECT_EQ(Text(k.replyType, Ask(c, k.request, k.replyCmd)), k.reply) << k.what;

    // The room list has no result to fail with: nothing comes back, and the connection lives on.
    const uint64_t ignored = server->Counters().ignored;
    c.Send(Message(kFishingRoomList, junk));
    // A returned echo shows that the server has dealt with the junk and kept the connection, so
    // the checks below do not race with it.
    ASSERT_TRUE(StillAnswers(c));
    EXPECT_EQ(server->Counters().ignored, ignored + 1);
    EXPECT_TRUE(c.WithCmd(kFishingRoomListReply).empty());
    EXPECT_TRUE(Logged("4 bytes do not parse as fishing.RoomListReq"));
    EXPECT_TRUE(Logged("4 bytes do not parse as fishing.FireReq (answered with result 4)"));
}

} // namespace
} // namespace lumbera
