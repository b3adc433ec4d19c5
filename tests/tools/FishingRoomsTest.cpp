/*
 * Tests the fishing rules in memory and then the protobuf encoding of their requests and replies,
 * without a server. A session logs in, enters a room and fires at creature ids; the replies carry
 * the coin balance, which is how the tests follow the money. Creatures and catches are drawn from
 * a seed, so a round can be replayed and compared. The protocol tests turn payloads into protobuf
 * text and back, which keeps the expected values readable.
 */
#include "tools/FishingRooms.h"
#include "tools/FishingProtocol.h"

#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>

#include <algorithm>
#include <map>

namespace lumbera {
namespace {

namespace r = fishing_result;

// Fires at the first live creature of the player's room until one is caught; the fires it took.
std::vector<FishingFire> FireUntilCaught(FishingRooms& rooms, int32_t session, int32_t roomId) {
    // The session must already be in this room. A miss leaves the creatures as they are, so the
    // front one stays the same target. Running out of coins also ends the loop, so callers have to
    // check the last result before treating it as a catch.
    std::vector<FishingFire> fires;
    for (int bullet = 1; bullet <= 200; ++bullet) {
        fires.push_back(rooms.Fire(session, bullet, rooms.Creatures(roomId).front().id));
        if (fires.back().result != r::kMissed) break;
    }
    return fires;
}

TEST(FishingRooms, RoomsAndTheirFirstCreatures) {
    FishingRooms rooms(1);
    // The fields are id, name, least coins to enter, players now inside and bet per fire.
    const std::vector<FishingRoomInfo> want = {
        {1, "Beginner Bay", 0, 0, 1}, {2, "Coral Reef", 100, 0, 10}, {3, "Dragon Deep", 1000, 0, 100}};
    EXPECT_EQ(rooms.Rooms(), want);
    for (const FishingRoomInfo& room : want) {
        SCOPED_TRACE(room.name);
        const auto creatures = rooms.Creatures(room.id);
        ASSERT_EQ(creatures.size(), FishingRooms::kCreaturesPerRoom);
        for (size_t i = 0; i < creatures.size(); ++i) {
            const FishingCreature& c = creatures[i];
            // Ids start at 1 in each room separately, so the same id can be live in several rooms.
            EXPECT_EQ(c.id, int32_t(i + 1));
            EXPECT_TRUE(c.kind >= 1 && c.kind <= 5) << c.kind;
            EXPECT_TRUE(c.path >= 0 && c.path <= 7) << c.path;
            // A creature of kind 4 in Coral Reef is worth 10 * 8 = 80 coins.
            EXPECT_EQ(c.reward, room.bet * FishingRooms::KindMultiplier(c.kind));
        }
    }
    // An unknown room gives an empty list, not an error.
    EXPECT_TRUE(rooms.Creatures(4).empty());
}

TEST(FishingRooms, KindsHaveTheirHitPointsAndMultipliers) {
    // Hit points and multiplier are equal for each kind. With a catch chance of one in the hit
    // points, a fire returns one bet on average: kind 3 pays 5 bets on about every fifth hit.
    const int32_t hp[] = {2, 3, 5, 8, 20};
    for (int32_t kind = 1; kind <= 5; ++kind) {
        EXPECT_EQ(FishingRooms::KindHp(kind), hp[kind - 1]) << kind;
        EXPECT_EQ(FishingRooms::KindMultiplier(kind), hp[kind - 1]) << kind;
    }
    // Kinds outside 1 to 5 give 0, so a caller must not divide by the result without checking the
    // kind.
    EXPECT_EQ(FishingRooms::KindHp(0), 0);
    EXPECT_EQ(FishingRooms::KindHp(6), 0);
}

TEST(FishingRooms, LoginGivesCoinsOnceAndRefusesBadNames) {
    FishingRooms rooms;
    struct Case {
        int32_t session;
        std::string name;
        int32_t result;
    };
    // The cases run in order on one object. Session 1 is refused twice and then accepted, so a bad
    // name does not block a later login. The longest accepted name has 32 bytes.
    const Case cases[] = {{1, "", r::kBadName},
                          {1, std::string(33, 'n'), r::kBadName},
                          {1, std::string(32, 'n'), r::kOk},
                          {2, "ann", r::kOk}};
    for (const Case& c : cases) {
        const FishingLogin login = rooms.Login(c.session, c.name);
        EXPECT_EQ(login.result, c.result) << c.name.size();
        if (c.result == r::kOk) {
            EXPECT_EQ(login.session, c.session);
            EXPECT_EQ(login.nickname, c.name);
            EXPECT_EQ(login.coins, 1000);
        }
    }
    ASSERT_EQ(rooms.Enter(2, 1).result, r::kOk);
    // Target 0 matches no creature, as ids start at 1. It counts as a miss that still costs the
    // bet of 1, hence 999.
    ASSERT_EQ(rooms.Fire(2, 1, 0).coins, 999);
    // Logging in again keeps the coins and the room.
    EXPECT_EQ(rooms.Login(2, "ann2").coins, 999);
    EXPECT_EQ(rooms.RoomOf(2), 1);
}

TEST(FishingRooms, EnterChecksLoginRoomAndCoins) {
    FishingRooms rooms;
    rooms.Login(1, "rich");
    rooms.Login(2, "poor");
    // The player enters with 1000 coins, and one miss at a bet of 10 leaves 990, just under the
    // 1000 that room 3 asks for.
    ASSERT_EQ(rooms.Enter(2, 2).result, r::kOk);
    ASSERT_EQ(rooms.Fire(2, 1, 0).coins, 990); // one bet of Coral Reef
    struct Case {
        int32_t session;
        int32_t room;
        int32_t result;
    };
    // The last case enters room 3 with exactly 1000 coins, so the minimum itself is enough.
    const Case cases[] = {{9, 1, r::kNotLoggedIn},
                          {1, 0, r::kNoSuchRoom},
                          {1, 4, r::kNoSuchRoom},
                          {2, 3, r::kTooFewCoins},
                          {1, 3, r::kOk}};
    for (const Case& c : cases) {
        const FishingEnter e = rooms.Enter(c.session, c.room);
        EXPECT_EQ(e.result, c.result) << c.session << " into " << c.room;
        // A refused entry carries no creatures, while a successful one lists the room's creatures.
        EXPECT_EQ(e.creatures.empty(), c.result != r::kOk);
    }
    // The refused entry left the poor player where it was.
    EXPECT_EQ(rooms.RoomOf(2), 2);
    const FishingEnter in = rooms.Enter(1, 3);
    // Entering charges nothing, even a second time; only fires cost coins.
    EXPECT_EQ(in.coins, 1000);
    EXPECT_EQ(in.creatures, rooms.Creatures(3));
}

TEST(FishingRooms, SeatsPlayerCountsAndLeaving) {
    FishingRooms rooms;
    for (int32_t s = 1; s <= 3; ++s) rooms.Login(s, "p" + std::to_string(s));
    EXPECT_EQ(rooms.Enter(1, 1).seat, 0);
    EXPECT_EQ(rooms.Enter(2, 1).seat, 1);
    EXPECT_EQ(rooms.Enter(2, 1).seat, 1) << "entering the same room again keeps the seat";
    EXPECT_EQ(rooms.Rooms()[0].players, 2);

    EXPECT_EQ(rooms.Leave(1).result, r::kOk);
    // Leaving twice and leaving without ever logging in give the same result.
    EXPECT_EQ(rooms.Leave(1).result, r::kLeaveNotInRoom);
    EXPECT_EQ(rooms.Leave(7).result, r::kLeaveNotInRoom);
    // Session 1 freed seat 0 while session 2 still holds seat 1, so the newcomer fills the gap
    // instead of getting seat 2.
    EXPECT_EQ(rooms.Enter(3, 1).seat, 0) << "the lowest free seat";

    // Moving rooms leaves the first one; a session that ends leaves too.
    EXPECT_EQ(rooms.Enter(2, 2).result, r::kOk);
    // Room 1 is now empty: session 2 moved to room 2 and session 3 is logged out, which must free
    // its seat without a Leave call.
    rooms.Logout(3);
    EXPECT_FALSE(rooms.IsPlayer(3));
    EXPECT_EQ(rooms.Rooms()[0].players, 0);
    EXPECT_EQ(rooms.Rooms()[1].players, 1);
    EXPECT_EQ(rooms.SessionsIn(2), std::vector<int32_t>{2});
    EXPECT_EQ(rooms.Fire(3, 1, 0).result, r::kNotInRoom);
}

TEST(FishingRooms, FireCostsTheBetOnlyWhenTaken) {
    FishingRooms rooms;
    rooms.Login(1, "a");
    EXPECT_EQ(rooms.Fire(1, 1, 0).result, r::kNotInRoom);
    EXPECT_EQ(rooms.Fire(2, 1, 0).result, r::kNotInRoom) << "not logged in";
    ASSERT_EQ(rooms.Enter(1, 3).result, r::kOk);

    // The first creatures have ids 1 to 8, so 99 is unknown. Unlike target 0, an unknown id is
    // refused without a charge, and bullet and target are echoed in the reply.
    const FishingFire gone = rooms.Fire(1, 5, 99);
    EXPECT_EQ(gone.result, r::kNoSuchCreature);
    EXPECT_EQ(gone.bullet, 5);
    EXPECT_EQ(gone.target, 99);
    EXPECT_EQ(gone.coins, 1000);

    // Ten misses at a bet of 100 run from 900 down to 0. The room's minimum of 1000 is not applied
    // again while the player fires.
    for (int i = 0; i < 10; ++i) {
        const FishingFire miss = rooms.Fire(1, i, 0);
        EXPECT_EQ(miss.result, r::kMissed);
        EXPECT_EQ(miss.coins, 1000 - 100 * (i + 1));
    }
    // The target is live here, so the refusal can only come from the empty balance, which must not
    // go below 0.
    const FishingFire broke = rooms.Fire(1, 11, rooms.Creatures(3).front().id);
    EXPECT_EQ(broke.result, r::kFireTooFewCoins);
    EXPECT_EQ(broke.coins, 0);
    EXPECT_EQ(rooms.Creatures(3).size(), 8u);
}

TEST(FishingRooms, ACatchPaysAndAnewCreatureTakesItsPlace) {
    FishingRooms rooms;
    rooms.Login(1, "a");
    ASSERT_EQ(rooms.Enter(1, 2).result, r::kOk);
    // Kept as a copy, because the catch removes this creature from the room and its id and kind
    // are needed afterwards.
    const FishingCreature target = rooms.Creatures(2).front();
    const std::vector<FishingFire> fires = FireUntilCaught(rooms, 1, 2);
    const FishingFire& caught = fires.back();
    ASSERT_EQ(caught.result, r::kCaught);
    EXPECT_EQ(caught.target, target.id);
    EXPECT_EQ(caught.reward, 10 * FishingRooms::KindMultiplier(target.kind));
    // The catching fire is charged too. A kind 2 creature caught on the third fire gives 1000 - 30
    // + 30 = 1000.
    EXPECT_EQ(caught.coins, 1000 - 10 * int64_t(fires.size()) + caught.reward);
    EXPECT_EQ(caught.roomId, 2);
    for (size_t i = 0; i + 1 < fires.size(); ++i) EXPECT_EQ(fires[i].reward, 0);

    ASSERT_TRUE(caught.spawned);
    // The room started with ids 1 to 8, so the first replacement gets 9. Ids count on and the
    // caught one is not handed out again here.
    EXPECT_EQ(caught.spawned->id, 9);
    const auto now = rooms.Creatures(2);
    EXPECT_EQ(now.size(), 8u);
    EXPECT_TRUE(std::none_of(now.begin(), now.end(), [&](const auto& c) { return c.id == target.id; }));
    // Searches the whole list, so the position of the new creature is left open.
    EXPECT_NE(std::find(now.begin(), now.end(), *caught.spawned), now.end());
    EXPECT_EQ(rooms.Fire(1, 99, target.id).result, r::kNoSuchCreature) << "a caught creature is gone";
}

// Every decision as one line, to compare runs.
std::vector<std::string> PlayRound(uint64_t seed) {
    FishingRooms rooms(seed);
    rooms.Login(1, "a");
    rooms.Enter(1, 1);
    std::vector<std::string> out;
    for (const FishingCreature& c : rooms.Creatures(1))
        out.push_back("creature " + std::to_string(c.id) + " " + std::to_string(c.kind) + " " + std::to_string(c.path));
    for (int bullet = 1; bullet <= 60; ++bullet) {
        // The list is read again for each fire since a catch changes the ids. Replacement keeps it
        // at 8 entries, so the index stays valid: bullet 7 takes entry 7 and bullet 8 entry 0.
        // Sixty fires at a bet of 1 cannot use up 1000 coins.
        const FishingFire f = rooms.Fire(1, bullet, rooms.Creatures(1)[size_t(bullet) % 8].id);
        out.push_back("fire " + std::to_string(f.result) + " " + std::to_string(f.coins) +
                      (f.spawned ? " spawn " + std::to_string(f.spawned->kind) : ""));
    }
    return out;
}

TEST(FishingRooms, TheSameSeedGivesTheSameCreaturesAndCatches) {
    EXPECT_EQ(PlayRound(1), PlayRound(1));
    EXPECT_EQ(PlayRound(77), PlayRound(77));
    EXPECT_NE(PlayRound(1), PlayRound(2));
    // Rooms draw apart: the same seed does not give every room the same creatures.
    FishingRooms rooms(1);
    // Packs the first three kinds into one number, so kinds 2, 1 and 5 become 215. Kinds are
    // single digits, so different triples cannot collide.
    EXPECT_NE(rooms.Creatures(1)[0].kind * 100 + rooms.Creatures(1)[1].kind * 10 + rooms.Creatures(1)[2].kind,
              rooms.Creatures(2)[0].kind * 100 + rooms.Creatures(2)[1].kind * 10 + rooms.Creatures(2)[2].kind);
}

TEST(FishingRooms, CatchesFollowTheKindsHitPoints) {
    // The fixed seed makes the 20000 fires the same on each run, so the tolerance below cannot
    // pass one time and fail the next.
    FishingRooms rooms(5);
    std::map<int32_t, std::pair<int, int>> tally; // kind -> fires, catches
    int32_t session = 1;
    rooms.Login(session, "a");
    rooms.Enter(session, 1);
    for (int i = 0; i < 20000; ++i) {
        // Logging in again is used to read the balance, since it neither refills the coins nor
        // moves the player.
        if (rooms.Login(session, "a").coins < 1) { // out of coins: a fresh player
            // The old session is logged out first so that spent players do not pile up in the
            // room's seats.
            rooms.Logout(session);
            rooms.Login(++session, "a");
            rooms.Enter(session, 1);
        }
        const auto creatures = rooms.Creatures(1);
        // Refers into the local copy of the list, so the kind can still be read after a catch has
        // replaced the creature in the room.
        const FishingCreature& c = creatures[size_t(i) % creatures.size()];
        const FishingFire f = rooms.Fire(session, i, c.id);
        ++tally[c.kind].first;
        if (f.result == r::kCaught) ++tally[c.kind].second;
    }
    for (const auto& [kind, counts] : tally) {
        // An entry exists only after its first fire was counted, so the divisor is at least 1.
        const double rate = double(counts.second) / counts.first;
        const double want = 1.0 / FishingRooms::KindHp(kind);
        // The margin is relative to the rate: for kind 5 the wanted rate is 0.05, and 0.035 to
        // 0.065 passes.
        EXPECT_NEAR(rate, want, want * 0.3) << "kind " << kind << " after " << counts.first << " fires";
    }
    // A kind that never appeared would have no entry and skip the rate check unnoticed.
    EXPECT_EQ(tally.size(), 5u);
}

// The payloads as text, to compare with what the schema says.
std::string Text(const FishingProtocol& p, const char* type, const std::string& bytes) {
    const auto m = p.Parse(type, bytes);
    // A payload that does not parse becomes a marker text, so the comparison fails with a readable
    // message instead of a null access.
    return m ? m->ShortDebugString() : "<does not parse>";
}

std::string Encode(const FishingProtocol& p, const char* type, const std::string& text) {
    auto m = p.New(type);
    // An unknown type gives null, and the short-circuit keeps the text parser from using it.
    // EXPECT_TRUE carries on, so the return below tests for null again.
    EXPECT_TRUE(m && google::protobuf::TextFormat::ParseFromString(text, m.get())) << type << " " << text;
    return m ? m->SerializeAsString() : std::string();
}

TEST(FishingProtocol, WritesEveryReply) {
    const FishingProtocol p;
    const FishingCreature eel{9, 4, 7, 80};
    struct Case {
        const char* type;
        std::string bytes;
        std::string text;
    };
    // Protobuf text leaves out fields that hold zero, so a result of 0, a seat of 0 or path 0 is
    // missing from the expected texts. The fire reply also drops the new creature and the room id
    // it was given; creatures travel in CreatureSpawn.
    const Case cases[] = {
        {"LoginRep", p.LoginRep({0, 3, "ann", 1000}), R"(session: 3 nickname: "ann" coins: 1000)"},
        {"LoginRep", p.LoginRep({1, 0, "", 0}), "result: 1"},
        {"RoomListRep", p.RoomListRep({{1, "Beginner Bay", 0, 2, 1}, {3, "Dragon Deep", 1000, 0, 100}}),
         R"(rooms { id: 1 name: "Beginner Bay" players: 2 bet: 1 } rooms { id: 3 name: "Dragon Deep" min_coins: 1000 bet: 100 })"},
        {"EnterRoomRep", p.EnterRoomRep({0, 2, 1, 990, {eel, {1, 1, 0, 20}}}),
         "room_id: 2 seat: 1 coins: 990 creatures { id: 9 kind: 4 path: 7 reward: 80 } creatures { id: 1 kind: 1 "
         "reward: 20 }"},
        {"FireRep", p.FireRep({7, 1, 9, 80, 1070, eel, 2}), "bullet: 7 result: 1 target: 9 reward: 80 coins: 1070"},
        {"CreatureSpawn", p.CreatureSpawn({eel}), "creatures { id: 9 kind: 4 path: 7 reward: 80 }"},
        {"LeaveRoomRep", p.LeaveRoomRep({2, 5}), "result: 2 coins: 5"},
        {"Banner", p.Banner("Lucky catch!", 4), R"(text: "Lucky catch!" round: 4)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(p, c.type, c.bytes), c.text) << c.type;
}

TEST(FishingProtocol, ReadsRequestsAndRefusesBytesThatDoNotParse) {
    const FishingProtocol p;
    EXPECT_EQ(p.ReadLoginReq(Encode(p, "LoginReq", R"(name: "ann")")), "ann");
    EXPECT_EQ(p.ReadEnterRoomReq(Encode(p, "EnterRoomReq", "room_id: 3")), 3);
    // The type is given with its package here and without it elsewhere; both forms are accepted.
    const auto fire = p.ReadFireReq(Encode(p, "fishing.FireReq", "bullet: 4 angle: 1.5 target: 6"));
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->bullet, 4);
    EXPECT_EQ(fire->angle, 1.5f);
    EXPECT_EQ(fire->target, 6);
    EXPECT_TRUE(p.ReadRoomListReq(""));
    EXPECT_TRUE(p.ReadLeaveRoomReq(""));
    // Empty payloads are messages of defaults, as the wire format has it.
    EXPECT_EQ(p.ReadEnterRoomReq(""), 0);

    // The lengths are explicit so that the byte counts are exact. The first literal is split
    // because a hex escape would otherwise take the letters a and b as further digits.
    const std::string broken[] = {
        std::string("\x0a\x05"
                    "ab",
                    4),                                                      // a length past the end
        std::string("\x08", 1),                                              // a field number without its value
        std::string("\x0a\x02\xff\xfe", 4),                                  // a name that is not UTF-8
        std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 12), // a varint too long
    };
    for (const std::string& bytes : broken) EXPECT_FALSE(p.ReadLoginReq(bytes)) << testing::PrintToString(bytes);
    // The non-UTF-8 sample is tried on the login request alone: its framing is valid, so it fails
    // only where field 1 is a string.
    EXPECT_FALSE(p.ReadFireReq(broken[0]));
    EXPECT_FALSE(p.ReadFireReq(broken[1]));
    EXPECT_FALSE(p.ReadRoomListReq(broken[0]));
    EXPECT_FALSE(p.ReadLeaveRoomReq(broken[1]));
    EXPECT_FALSE(p.ReadEnterRoomReq(broken[3]));
    EXPECT_EQ(p.New("NoSuchMessage"), nullptr);
}

} // namespace
} // namespace lumbera
