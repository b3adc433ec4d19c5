/*
 * Builds the packet's field table on the first call and returns that same instance afterwards,
 * with the main command listed before the sub command.
 */
#include "net/TCP_Command.h"

#include "net/PacketFields.h"

namespace lumbera {

const PacketClass& TCP_Command::StaticClass() {
    using PacketFields::Of;
    static const PacketClass cls{"TCP_Command",
                                 {
                                     Of<&TCP_Command::wMainCmdID>("wMainCmdID"),
                                     Of<&TCP_Command::wSubCmdID>("wSubCmdID"),
                                 }};
    return cls;
}

} // namespace lumbera
