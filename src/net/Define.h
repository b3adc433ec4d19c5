#pragma once

#include <cstdint>

namespace lumbera {

// Protocol constants the header records and the ciphers rely on.
struct Define {
    static constexpr int32_t LEN_MD5 = 33;
    // Flags of TCP_Info::cbDataKind.
    static constexpr int32_t DK_MAPPED = 1;
    static constexpr int32_t DK_ENCRYPT = 2;
    static constexpr int32_t DK_COMPRESS = 4;
};

} // namespace lumbera
