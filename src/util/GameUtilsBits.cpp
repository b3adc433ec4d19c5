#include "util/GameUtils.h"

#include <limits>
#include <stdexcept>

namespace lumbera {

bool GameUtils::GetBitValue(int32_t from, int32_t byteIndex) {
    // The index modulo 32 in its mathematical sense: the low five bits, for negative indices too.
    const uint32_t bit = uint32_t(byteIndex) & 31u;
    return ((uint32_t(from) >> bit) & 1u) != 0;
}

int32_t GameUtils::SetBitValue(int32_t value, uint16_t index, bool bitValue) {
    if (index >= 32)
        throw std::out_of_range("SetBitValue: the argument 'index' is " + std::to_string(index) +
                                ", not a bit of a 32-bit number (0 to 31)");
    const uint32_t mask = 1u << index;
    const uint32_t bits = bitValue ? uint32_t(value) | mask : uint32_t(value) & ~mask;
    return int32_t(bits);
}

int32_t GameUtils::DivRem(int32_t a, int32_t b, int32_t& result) {
    if (b == 0) {
        result = a;
        return 0;
    }
    if (b == -1) { // -2147483648 / -1 does not fit: it stays -2147483648, as its 32-bit wrap-around
        result = 0;
        return int32_t(0u - uint32_t(a));
    }
    result = a % b;
    return a / b;
}

} // namespace lumbera
