/*
 * Describes the message head as a table that pairs each listed member with its name.
 */
#include "net/NetMessageHead.h"

#include "net/Define.h"
#include "net/PacketFields.h"

namespace lumbera {

const PacketClass& NetMessageHead::StaticClass() {
    using PacketFields::Of;
    // Built on the first call, once even with concurrent callers, so the returned reference stays
    // valid until the program's statics are destroyed.
    static const PacketClass cls{
        "NetMessageHead",
        {
            Of<&NetMessageHead::dwCmdFlag>("dwCmdFlag"),
            Of<&NetMessageHead::dwClientAddr>("dwClientAddr"),
            Of<&NetMessageHead::dwPackCreTime>("dwPackCreTime"),
            Of<&NetMessageHead::szCdkeyMd5>("szCdkeyMd5", PacketFieldAttribute{Define::LEN_MD5}),
            Of<&NetMessageHead::dwPort>("dwPort"),
            Of<&NetMessageHead::dwPacketSize>("dwPacketSize"),
            Of<&NetMessageHead::ulCmdNo>("ulCmdNo"),
        }};
    return cls;
}

} // namespace lumbera
