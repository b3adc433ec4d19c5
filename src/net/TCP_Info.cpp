/*
 * Describes the transport fields in a table built on the first call and returned by reference from
 * then on.
 */
#include "net/TCP_Info.h"

#include "net/PacketFields.h"

namespace lumbera {

const PacketClass& TCP_Info::StaticClass() {
    using PacketFields::Of;
    // Entries follow the declaration order of the members; without netHead their types take 2 + 4
    // + 8 + 1 + 1 + 2 = 18 bytes.
    static const PacketClass cls{"TCP_Info",
                                 {
                                     Of<&TCP_Info::wEnPacketSize>("wEnPacketSize"),
                                     Of<&TCP_Info::dwClientPort>("dwClientPort"),
                                     Of<&TCP_Info::ulCmdNo>("ulCmdNo"),
                                     Of<&TCP_Info::netHead>("netHead"),
                                     Of<&TCP_Info::cbDataKind>("cbDataKind"),
                                     Of<&TCP_Info::cbCheckCode>("cbCheckCode"),
                                     Of<&TCP_Info::wPacketSize>("wPacketSize"),
                                 }};
    return cls;
}

} // namespace lumbera
