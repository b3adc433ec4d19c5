/*
 * Holds the state of the three fishing rooms in memory and decides what each request does to it.
 * The constructor fills the rooms from a fixed table and stocks them with creatures drawn from
 * each room's own generator. A session has to log in before it can enter a room, and enter before
 * it can fire; a request out of that order gets a result code and changes nothing. A player's room
 * id and the room's seat map describe the same fact, so Enter and LeaveRoom change them together.
 * Nothing here locks, so calls must not overlap between threads.
 */
#include "tools/FishingRooms.h"

#include <array>
#include <set>

namespace lumbera {

namespace {

struct FishingRoomPlan {
    int32_t id;
    const char* name;
    int64_t minCoins;
    int32_t bet;
};

constexpr std::array<FishingRoomPlan, 3> kFishingRoomPlans{{
    {1, "Beginner Bay", 0, 1},
    {2, "Coral Reef", 100, 10},
    {3, "Dragon Deep", 1000, 100},
}};

constexpr std::array<int32_t, FishingRooms::kKinds> kFishingKindHp{2, 3, 5, 8, 20};
constexpr std::array<int32_t, FishingRooms::kKinds> kFishingKindMultiplier{2, 3, 5, 8, 20};

// Distinct, well-spread generator seeds per room from one server seed.
uint64_t RoomSeed(uint64_t seed, int32_t roomId) {
    // Different room ids give different results for one server seed: the multipliers are odd and
    // each shift-and-xor can be undone, so no step maps two values to one. Overflow wraps, as
    // unsigned arithmetic does.
    uint64_t x = seed + 0x9e3779b97f4a7c15ull * uint64_t(roomId);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

FishingRooms::FishingRooms(uint64_t seed) {
    for (const FishingRoomPlan& plan : kFishingRoomPlans) {
        Room& room = rooms_[plan.id];
        // The info and the seed must be set before the creatures are made, since NewCreature reads
        // the bet and draws from the generator.
        room.info = {plan.id, plan.name, plan.minCoins, 0, plan.bet};
        room.random.Seed(RoomSeed(seed, plan.id));
        for (size_t i = 0; i < kCreaturesPerRoom; ++i) {
            const FishingCreature c = NewCreature(room);
            room.creatures.emplace(c.id, c);
        }
    }
}

int32_t FishingRooms::KindHp(int32_t kind) {
    return kind >= 1 && kind <= kKinds ? kFishingKindHp[size_t(kind - 1)] : 0;
}

int32_t FishingRooms::KindMultiplier(int32_t kind) {
    return kind >= 1 && kind <= kKinds ? kFishingKindMultiplier[size_t(kind - 1)] : 0;
}

FishingCreature FishingRooms::NewCreature(Room& room) {
    FishingCreature c;
    // Ids count up from 1 within a room, so a late shot at a caught creature cannot hit its
    // replacement, and 0 stays free to mean no target.
    c.id = room.nextCreatureId++;
    // Kind is drawn before path; swapping the two would change the creatures a given seed
    // produces.
    c.kind = room.random.Range(1, kKinds + 1);
    c.path = room.random.Range(0, kPaths);
    c.reward = room.info.bet * KindMultiplier(c.kind);
    return c;
}

FishingRooms::Room* FishingRooms::FindRoom(int32_t roomId) {
    const auto it = rooms_.find(roomId);
    return it == rooms_.end() ? nullptr : &it->second;
}

FishingLogin FishingRooms::Login(int32_t session, std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return {fishing_result::kBadName, 0, {}, 0};
    Player& p = players_[session];
    p.nickname = std::string(name);
    return {fishing_result::kOk, session, p.nickname, p.coins};
}

void FishingRooms::Logout(int32_t session) {
    const auto it = players_.find(session);
    if (it == players_.end()) return;
    LeaveRoom(session, it->second);
    players_.erase(it);
}

bool FishingRooms::IsPlayer(int32_t session) const { return players_.contains(session); }

int32_t FishingRooms::RoomOf(int32_t session) const {
    const auto it = players_.find(session);
    return it == players_.end() ? 0 : it->second.roomId;
}

std::vector<FishingRoomInfo> FishingRooms::Rooms() const {
    std::vector<FishingRoomInfo> out;
    for (const auto& [id, room] : rooms_) out.push_back(room.info);
    return out;
}

std::vector<FishingCreature> FishingRooms::Creatures(int32_t roomId) const {
    std::vector<FishingCreature> out;
    if (const auto it = rooms_.find(roomId); it != rooms_.end())
        for (const auto& [id, c] : it->second.creatures) out.push_back(c);
    return out;
}

void FishingRooms::LeaveRoom(int32_t session, Player& player) {
    // FindRoom gives null for room 0, so a player in no room passes through unchanged.
    if (Room* room = FindRoom(player.roomId)) {
        room->seats.erase(session);
        room->info.players = int32_t(room->seats.size());
    }
    player.roomId = 0;
}

FishingEnter FishingRooms::Enter(int32_t session, int32_t roomId) {
    const auto it = players_.find(session);
    if (it == players_.end()) return {fishing_result::kNotLoggedIn, roomId, 0, 0, {}};
    Player& p = it->second;
    Room* room = FindRoom(roomId);
    if (!room) return {fishing_result::kNoSuchRoom, roomId, 0, p.coins, {}};
    if (p.coins < room->info.minCoins) return {fishing_result::kTooFewCoins, roomId, 0, p.coins, {}};
    // Entering the current room again keeps the seat. The refusals above return before LeaveRoom,
    // so a failed move leaves the player where it was.
    if (p.roomId != roomId) {
        LeaveRoom(session, p);
        // The lowest seat nobody in the room holds.
        std::set<int32_t> taken;
        for (const auto& [other, s] : room->seats) taken.insert(s);
        // With seats 0, 1 and 3 taken, the search stops at 2.
        int32_t seat = 0;
        while (taken.contains(seat)) ++seat;
        room->seats[session] = seat;
        room->info.players = int32_t(room->seats.size());
        p.roomId = roomId;
    }
    return {fishing_result::kOk, roomId, room->seats[session], p.coins, Creatures(roomId)};
}

FishingFire FishingRooms::Fire(int32_t session, int32_t bullet, int32_t target) {
    FishingFire out;
    out.bullet = bullet;
    out.target = target;
    const auto it = players_.find(session);
    Room* room = it == players_.end() ? nullptr : FindRoom(it->second.roomId);
    if (!room) {
        out.result = fishing_result::kNotInRoom;
        out.coins = it == players_.end() ? 0 : it->second.coins;
        return out;
    }
    Player& p = it->second;
    out.roomId = room->info.id;
    out.coins = p.coins;
    const int32_t bet = room->info.bet;
    if (p.coins < bet) {
        out.result = fishing_result::kFireTooFewCoins;
        return out;
    }
    // Target 0 is a shot at no creature: it costs the bet and misses without a random draw.
    const auto creature = target == 0 ? room->creatures.end() : room->creatures.find(target);
    if (target != 0 && creature == room->creatures.end()) {
        out.result = fishing_result::kNoSuchCreature;
        return out;
    }
    p.coins -= bet;
    out.result = fishing_result::kMissed;
    // One draw in KindHp catches. The two kind tables hold equal numbers, so a shot returns its
    // bet on average: kind 4 at bet 10 pays 80 one time in 8.
    if (creature != room->creatures.end() && room->random.Range(0, KindHp(creature->second.kind)) == 0) {
        out.result = fishing_result::kCaught;
        // The reward is read before the erase, which invalidates the iterator.
        out.reward = creature->second.reward;
        p.coins += out.reward;
        room->creatures.erase(creature);
        const FishingCreature next = NewCreature(*room);
        room->creatures.emplace(next.id, next);
        out.spawned = next;
    }
    out.coins = p.coins;
    return out;
}

FishingLeave FishingRooms::Leave(int32_t session) {
    const auto it = players_.find(session);
    if (it == players_.end()) return {fishing_result::kLeaveNotInRoom, 0};
    if (it->second.roomId == 0) return {fishing_result::kLeaveNotInRoom, it->second.coins};
    LeaveRoom(session, it->second);
    return {fishing_result::kOk, it->second.coins};
}

std::vector<int32_t> FishingRooms::SessionsIn(int32_t roomId) const {
    std::vector<int32_t> out;
    if (const auto it = rooms_.find(roomId); it != rooms_.end())
        for (const auto& [session, seat] : it->second.seats) out.push_back(session);
    return out;
}

} // namespace lumbera
