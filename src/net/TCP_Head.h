#pragma once

#include "net/TCP_Command.h"
#include "net/TCP_Info.h"

namespace lumbera {

// Head of a TCP frame: transport information, then the command; 81 bytes.
class TCP_Head : public NetPacket {
public:
    TCP_Info TCPInfo;
    TCP_Command CommandInfo;

    static const PacketClass& StaticClass();
    const PacketClass& Class() const override { return StaticClass(); }
};

} // namespace lumbera
