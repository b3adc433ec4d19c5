/*
 * Replaces message bytes in place through a pair of lookup tables; mapping leaves a flag and a
 * check byte in the head, which unmapping needs to undo and verify it.
 */
#include "net/C_6603.h"

#include "net/Define.h"
#include "net/TCP_Info.h"

namespace lumbera {

bool C_6603::MapperBuffer(std::vector<uint8_t>& buffer, int32_t startIndex, TCP_Info& head) const {
    uint8_t sum = 0;
    for (size_t i = startIndex > 0 ? static_cast<size_t>(startIndex) : 0; i < buffer.size(); ++i) {
        sum = static_cast<uint8_t>(sum + buffer[i]);
        buffer[i] = tables_.sendByteMap[buffer[i]];
    }
    head.cbDataKind = static_cast<uint8_t>(head.cbDataKind | Define::DK_MAPPED);
    // Chosen to cancel the sum of the unmapped bytes: a sum of 0x2C gives 0xD4, and together they
    // wrap to 0.
    head.cbCheckCode = static_cast<uint8_t>(-sum);
    return true;
}

bool C_6603::UnmapperBuffer(std::vector<uint8_t>& buffer, const TCP_Info& head) const {
    // Without the flag the buffer stays as it is and no check is made.
    if ((head.cbDataKind & Define::DK_MAPPED) == 0) return true;
    uint8_t check = head.cbCheckCode;
    for (uint8_t& b : buffer) {
        b = tables_.recvByteMap[b];
        check = static_cast<uint8_t>(check + b);
    }
    return check == 0;
}

} // namespace lumbera
