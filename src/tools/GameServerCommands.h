#pragma once

#include <cstdint>

namespace lumbera {

// Command ids the demo game server speaks, as main * 10000 + sub (the game's command numbering). Payload
// numbers are little-endian; texts are UTF-8 without a terminator.
namespace game_cmd {

// Client -> server: the user name (1 to 32 bytes). Reply kLoginReply.
constexpr int32_t kLogin = 10001;
// Server -> client: int32 result (kLoginOk, or kLoginBadName and session 0), int32 session id.
constexpr int32_t kLoginReply = 10002;
constexpr int32_t kLoginOk = 0;
constexpr int32_t kLoginBadName = 1;
constexpr size_t kMaxUserName = 32;

// Client -> server, any payload; the reply has the same id and an int64 of the server's milliseconds
// since it started.
constexpr int32_t kHeartbeat = 30005;

// Client -> server, any payload; the reply is the same message.
constexpr int32_t kEcho = 90001;

// Server -> every logged-in client, once a period: uint32 round number (from 1), then the text
// "broadcast N".
constexpr int32_t kBroadcast = 90010;

// The fishing demo: each payload is the serialized message of examples/fishing/content/Proto/Fishing.proto
// (package fishing) named beside it. A client not logged in with kFishingLogin gets result 2 for the room
// commands; a payload that does not parse is answered with the reply's failure result where it has one.
constexpr int32_t kFishingLogin = 21001;         // LoginReq
constexpr int32_t kFishingLoginReply = 21002;    // LoginRep
constexpr int32_t kFishingRoomList = 21003;      // RoomListReq
constexpr int32_t kFishingRoomListReply = 21004; // RoomListRep
constexpr int32_t kFishingEnter = 21005;         // EnterRoomReq
constexpr int32_t kFishingEnterReply = 21006;    // EnterRoomRep
constexpr int32_t kFishingFire = 21007;          // FireReq
constexpr int32_t kFishingFireReply = 21008;     // FireRep
// Server -> everyone in a room: the creatures that replace caught ones.
constexpr int32_t kFishingSpawn = 21009;      // CreatureSpawn
constexpr int32_t kFishingLeave = 21011;      // LeaveRoomReq
constexpr int32_t kFishingLeaveReply = 21012; // LeaveRoomRep
// Server -> every fishing player, once a banner period.
constexpr int32_t kFishingBanner = 21020; // Banner

// Control commands, honoured from loopback peers only (others are logged and ignored).
// Drops every connection now: no payload drops the TCP connections without a closing handshake; an int32
// close code (1000 to 4999) closes each with that code instead.
constexpr int32_t kDropAll = 99001;
// Refuses new connections (HTTP 503 to the handshake): an int32 of milliseconds above 0 refuses that
// long; no payload (or 0) refuses until kAcceptAgain.
// Both are acknowledged with an empty message of their own id.
constexpr int32_t kRefuse = 99002;
constexpr int32_t kAcceptAgain = 99003;
// Asks for a stream of packets, for load tests of a client's receive path: int32 count (1 to kMaxFloodCount),
// int32 payload size (0 to kMaxFloodBytes); the server sends `count` kFloodPacket messages of that many
// zero bytes at once. A request whose packets would not fit the connection's send queue is ignored.
constexpr int32_t kFlood = 99004;
constexpr int32_t kFloodPacket = 90002;
constexpr int32_t kMaxFloodCount = 100000;
constexpr int32_t kMaxFloodBytes = 65532;

} // namespace game_cmd

} // namespace lumbera
