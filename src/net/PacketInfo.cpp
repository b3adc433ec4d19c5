/*
 * Formats a packet as short text, leaving out payload and time stamp.
 */
#include "net/PacketInfo.h"

namespace lumbera {

std::string PacketInfo::ToString() const {
    return "Cmd:" + std::to_string(CmdID) + ".Socket:" + std::to_string(SocketType);
}

} // namespace lumbera
