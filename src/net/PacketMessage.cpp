/*
 * Converts between packets and raw messages. Command id and payload survive the round trip, except
 * that an absent payload comes back as an empty one; the socket type is not in the bytes, so
 * Decode takes it from its caller.
 */
#include "net/PacketMessage.h"

#include "engine/core/Log.h"

namespace lumbera {

std::vector<uint8_t> PacketMessage::Encode(int32_t cmdId, const std::optional<std::vector<uint8_t>>& payload) {
    std::vector<uint8_t> out;
    out.reserve(kCmdIdSize + (payload ? payload->size() : 0));
    const auto id = static_cast<uint32_t>(cmdId);
    // Shifts give the same byte order on any host: id 258 goes out as 2, 1, 0, 0.
    for (size_t i = 0; i < kCmdIdSize; ++i) out.push_back(static_cast<uint8_t>(id >> (8 * i)));
    if (payload) out.insert(out.end(), payload->begin(), payload->end());
    return out;
}

std::optional<PacketInfo> PacketMessage::Decode(std::span<const uint8_t> message, int32_t socketType, Log& log) {
    if (message.size() < kCmdIdSize) {
        log.Warning("Dropped a message of " + std::to_string(message.size()) + " bytes on socket type " +
                    std::to_string(socketType) + ": too short for a command id (4 bytes)");
        return std::nullopt;
    }
    uint32_t id = 0;
    // Widened before the shift, because a byte promoted to int could reach the sign bit when
    // shifted by 24.
    for (size_t i = 0; i < kCmdIdSize; ++i) id |= static_cast<uint32_t>(message[i]) << (8 * i);
    return PacketInfo(static_cast<int32_t>(id), 0, std::vector<uint8_t>(message.begin() + kCmdIdSize, message.end()),
                      socketType);
}

} // namespace lumbera
