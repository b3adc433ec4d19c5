#pragma once

#include "net/NetPacket.h"

#include <cstdint>

namespace lumbera {

// Main and sub command of a TCP frame; 4 bytes.
class TCP_Command : public NetPacket {
public:
    uint16_t wMainCmdID = 0;
    uint16_t wSubCmdID = 0;

    static const PacketClass& StaticClass();
    const PacketClass& Class() const override { return StaticClass(); }
};

} // namespace lumbera
