#pragma once

#include <cstdint>

namespace lumbera {

// The fixed length of an array field of a record: ArraySizeConst elements, or for an array of arrays
// ArraySizeConst outer elements of ArraySizeConst2 inner elements each.
struct PacketFieldAttribute {
    int32_t ArraySizeConst = 0;
    int32_t ArraySizeConst2 = 0;
};

} // namespace lumbera
