/*
 * Makes the default substitution table and derives the inverse of the send table currently in the
 * settings.
 */
#include "net/CipherSettings.h"

#include <numeric>
#include <stdexcept>

namespace lumbera {

CipherSettings::ByteMap CipherSettings::DefaultSendByteMap() {
    ByteMap map;
    std::iota(map.begin(), map.end(), uint8_t{0});
    // Fisher-Yates over a xorshift sequence from a fixed seed: the same table in every build.
    uint32_t x = 0x9E3779B9u;
    for (size_t i = map.size() - 1; i > 0; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The modulus keeps the pick within 0..i, and swapping only reorders values, so the table
        // stays a permutation.
        std::swap(map[i], map[x % (i + 1)]);
    }
    return map;
}

CipherSettings::ByteMap CipherSettings::RecvByteMap() const {
    ByteMap inverse{};
    std::array<bool, 256> seen{};
    for (size_t i = 0; i < sendByteMap.size(); ++i) {
        const uint8_t v = sendByteMap[i];
        if (seen[v])
            throw std::invalid_argument("Invalid cipher settings: the send byte map holds " + std::to_string(v) +
                                        " twice, so it is not a permutation");
        seen[v] = true;
        inverse[v] = static_cast<uint8_t>(i);
    }
    // 256 entries without a repeat cover all 256 values, so no slot of inverse is left at its
    // initial zero.
    return inverse;
}

} // namespace lumbera
