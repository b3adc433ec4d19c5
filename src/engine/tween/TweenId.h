#pragma once

#include <cstdint>
#include <functional>

namespace lumbera {

// Names a tween of a TweenService: a slot and the slot's version when the tween was made. A finished or
// killed tween's slot moves its version on, so an old id never reaches the tween that reuses the slot: every
// call with it does nothing and every question answers "not playing".
struct TweenId {
    uint32_t slot = 0;
    uint32_t version = 0; // 0 is never handed out: a default id is "none"

    bool IsNone() const { return version == 0; }
    friend bool operator==(TweenId a, TweenId b) = default;
};

} // namespace lumbera

template <> struct std::hash<lumbera::TweenId> {
    size_t operator()(lumbera::TweenId id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(id.version) << 32) | id.slot);
    }
};
