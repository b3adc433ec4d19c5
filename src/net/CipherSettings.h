#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumbera {

// The keys of the buffer ciphers. Enciphering and deciphering sides must use the same settings.
struct CipherSettings {
    using ByteMap = std::array<uint8_t, 256>;

    // Substitution table used when enciphering; must be a permutation of 0..255 (its inverse deciphers).
    ByteMap sendByteMap = DefaultSendByteMap();
    // Keystream step: next = (seed * multiplier + addend) >> 16, in unsigned 32-bit arithmetic.
    uint32_t multiplier = 214013u;
    uint32_t addend = 2531011u;
    // Mixed into every new keystream word.
    int32_t packetKey = 0x3A7F5C21;

    // A fixed pseudo-random permutation.
    static ByteMap DefaultSendByteMap();
    // The inverse of sendByteMap; throws std::invalid_argument when it is not a permutation.
    ByteMap RecvByteMap() const;
};

} // namespace lumbera
