#pragma once

#include <cstdint>
#include <string_view>

namespace lumbera {

// The animator's name hash: 32-bit FNV-1a over the name's bytes (offset basis 2166136261, prime 16777619),
// read as a signed number, so it is the same in every run and on every machine.
constexpr int32_t AnimHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return int32_t(h);
}

} // namespace lumbera
