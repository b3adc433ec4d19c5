#pragma once

#include "net/NetMessageHead.h"

#include <cstdint>

namespace lumbera {

// Transport information of a TCP frame; 77 bytes. cbDataKind holds the Define::DK_* flags.
class TCP_Info : public NetPacket {
public:
    uint16_t wEnPacketSize = 0;
    uint32_t dwClientPort = 0;
    int64_t ulCmdNo = 0;
    NetMessageHead netHead;
    uint8_t cbDataKind = 0;
    uint8_t cbCheckCode = 0;
    uint16_t wPacketSize = 0;

    static const PacketClass& StaticClass();
    const PacketClass& Class() const override { return StaticClass(); }
};

} // namespace lumbera
