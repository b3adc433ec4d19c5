/*
 * Describes the head as two nested packets, TCPInfo before CommandInfo, in a table built on first
 * use and shared by later calls.
 */
#include "net/TCP_Head.h"

#include "net/PacketFields.h"

namespace lumbera {

const PacketClass& TCP_Head::StaticClass() {
    using PacketFields::Of;
    static const PacketClass cls{"TCP_Head",
                                 {
                                     Of<&TCP_Head::TCPInfo>("TCPInfo"),
                                     Of<&TCP_Head::CommandInfo>("CommandInfo"),
                                 }};
    return cls;
}

} // namespace lumbera
