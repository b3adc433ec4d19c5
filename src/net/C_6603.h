#pragma once

#include "net/CipherTables.h"

#include <cstdint>
#include <vector>

namespace lumbera {

class TCP_Info;

// Stateless byte substitution of a whole buffer; the check code travels in a TCP_Info.
class C_6603 {
public:
    explicit C_6603(const CipherTables& tables) : tables_(tables) {}

    // Maps every byte from startIndex on, sets DK_MAPPED and the check code in head. Always true.
    bool MapperBuffer(std::vector<uint8_t>& buffer, int32_t startIndex, TCP_Info& head) const;
    // Reverses the mapping from offset 0 when head has DK_MAPPED; false when the check code is wrong.
    bool UnmapperBuffer(std::vector<uint8_t>& buffer, const TCP_Info& head) const;

private:
    const CipherTables& tables_;
};

} // namespace lumbera
