#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

// One packet on its way through the shell. PacketBytes may be absent on a packet to send (an empty
// payload); a received packet always has one, possibly empty.
class PacketInfo {
public:
    int64_t TimeStamp = 0;
    int32_t CmdID = 0;
    std::optional<std::vector<uint8_t>> PacketBytes;
    int32_t SocketType = 0;

    PacketInfo() = default;
    PacketInfo(int32_t _cmdID, int64_t _timestamp, std::optional<std::vector<uint8_t>> _packet, int32_t _socket)
        : TimeStamp(_timestamp), CmdID(_cmdID), PacketBytes(std::move(_packet)), SocketType(_socket) {}

    // "Cmd:<id>.Socket:<type>".
    std::string ToString() const;
};

} // namespace lumbera
