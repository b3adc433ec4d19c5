#pragma once

#include "engine/core/Random.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// Result codes of the fishing demo's replies (the numbers travel in the packets).
namespace fishing_result {
constexpr int32_t kOk = 0;
// LoginRep
constexpr int32_t kBadName = 1;
// EnterRoomRep
constexpr int32_t kNoSuchRoom = 1;
constexpr int32_t kNotLoggedIn = 2;
constexpr int32_t kTooFewCoins = 3;
// FireRep
constexpr int32_t kMissed = 0;
constexpr int32_t kCaught = 1;
constexpr int32_t kNotInRoom = 2;
constexpr int32_t kFireTooFewCoins = 3;
constexpr int32_t kNoSuchCreature = 4;
// LeaveRoomRep
constexpr int32_t kLeaveBadRequest = 1;
constexpr int32_t kLeaveNotInRoom = 2;
} // namespace fishing_result

struct FishingCreature {
    int32_t id = 0;
    int32_t kind = 0;   // 1 to 5
    int32_t path = 0;   // 0 to 7
    int32_t reward = 0; // what catching it pays in its room
    bool operator==(const FishingCreature&) const = default;
};

struct FishingRoomInfo {
    int32_t id = 0;
    std::string name;
    int64_t minCoins = 0;
    int32_t players = 0;
    int32_t bet = 0;
    bool operator==(const FishingRoomInfo&) const = default;
};

struct FishingLogin {
    int32_t result = 0;
    int32_t session = 0;
    std::string nickname;
    int64_t coins = 0;
};

struct FishingEnter {
    int32_t result = 0;
    int32_t roomId = 0;
    int32_t seat = 0;
    int64_t coins = 0;
    std::vector<FishingCreature> creatures;
};

struct FishingFire {
    int32_t bullet = 0;
    int32_t result = 0;
    int32_t target = 0;
    int32_t reward = 0;
    int64_t coins = 0;
    // A caught creature's replacement, to announce to everyone in `roomId`.
    std::optional<FishingCreature> spawned;
    int32_t roomId = 0;
};

struct FishingLeave {
    int32_t result = 0;
    int64_t coins = 0;
};

// The fishing demo's rules, without any transport: players' coins, the three rooms and their creatures, and the
// catch decisions. Each room draws from its own generator seeded from the server's seed and the room id, so the
// same seed and the same requests give the same creatures and catches.
class FishingRooms {
public:
    static constexpr int64_t kStartCoins = 1000;
    static constexpr size_t kCreaturesPerRoom = 8;
    static constexpr int32_t kKinds = 5;
    static constexpr int32_t kPaths = 8;
    static constexpr size_t kMaxNameBytes = 32;

    explicit FishingRooms(uint64_t seed = 1);

    // Hit points of a creature kind (a fire at it catches with probability 1 / hp) and its reward multiplier.
    static int32_t KindHp(int32_t kind);
    static int32_t KindMultiplier(int32_t kind);

    // Makes `session` a player (1000 coins) on its first login; a later login keeps its coins and room.
    FishingLogin Login(int32_t session, std::string_view name);
    // The session has ended: it leaves its room and its coins go.
    void Logout(int32_t session);
    bool IsPlayer(int32_t session) const;
    // The room a player is in; 0 for none or for a session that is no player.
    int32_t RoomOf(int32_t session) const;

    std::vector<FishingRoomInfo> Rooms() const;
    // The live creatures of a room, by id; empty for an unknown room.
    std::vector<FishingCreature> Creatures(int32_t roomId) const;
    FishingEnter Enter(int32_t session, int32_t roomId);
    // A fire costs the room's bet when it is taken (missed or caught); refused fires cost nothing.
    FishingFire Fire(int32_t session, int32_t bullet, int32_t target);
    FishingLeave Leave(int32_t session);
    // The sessions in a room now.
    std::vector<int32_t> SessionsIn(int32_t roomId) const;

private:
    struct Room {
        FishingRoomInfo info;
        Random random;
        int32_t nextCreatureId = 1;
        std::map<int32_t, FishingCreature> creatures;
        std::map<int32_t, int32_t> seats; // session -> seat
    };
    struct Player {
        std::string nickname;
        int64_t coins = kStartCoins;
        int32_t roomId = 0; // 0: in no room
    };

    FishingCreature NewCreature(Room& room);
    Room* FindRoom(int32_t roomId);
    void LeaveRoom(int32_t session, Player& player);

    std::map<int32_t, Room> rooms_;
    std::map<int32_t, Player> players_;
};

} // namespace lumbera
