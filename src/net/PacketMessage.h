#pragma once

#include "net/PacketInfo.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumbera {

class Log;

// The one message layout exchanged with the game servers: a signed 32-bit little-endian command id, then
// the payload, unchanged, to the end of the message. There is no length field, checksum or anything else.
struct PacketMessage {
    static constexpr size_t kCmdIdSize = 4;

    // The message for a packet; an absent payload counts as empty.
    static std::vector<uint8_t> Encode(int32_t cmdId, const std::optional<std::vector<uint8_t>>& payload);
    // The packet a received message carries (time stamp 0, a present payload); none for a message too short
    // to hold a command id, which is logged as dropped.
    static std::optional<PacketInfo> Decode(std::span<const uint8_t> message, int32_t socketType, Log& log);
};

} // namespace lumbera
