#pragma once

#include "net/NetPacket.h"

#include <cstdint>
#include <vector>

namespace lumbera {

// Message head carried inside TCP_Info; 59 bytes.
class NetMessageHead : public NetPacket {
public:
    uint32_t dwCmdFlag = 0;
    uint32_t dwClientAddr = 0;
    uint32_t dwPackCreTime = 0;
    std::vector<uint8_t> szCdkeyMd5; // fixed length LEN_MD5 on the wire
    uint32_t dwPort = 0;
    uint16_t dwPacketSize = 0;
    int64_t ulCmdNo = 0;

    static const PacketClass& StaticClass();
    const PacketClass& Class() const override { return StaticClass(); }
};

} // namespace lumbera
