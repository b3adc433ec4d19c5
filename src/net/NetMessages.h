#pragma once

#include <cstdint>

namespace lumbera {

// Command ids and flags of the heartbeat and the validation handshake.
struct NetMessages {
    static constexpr int32_t MDM_GP_HEAT = 3;
    static constexpr int32_t SUB_MB_HEAT_BEAT = 5;
    static constexpr int32_t MB_VALIDATE_FLAGS = 1;
    static constexpr int32_t LOW_VER_VALIDATE_FLAGS = 2;
};

} // namespace lumbera
