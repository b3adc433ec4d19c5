#pragma once

#include <cstdint>
#include <functional>

namespace lumbera {

// Generational id: a registry slot and the slot's version when the object was registered. A released slot
// bumps its version, so an old id never resolves to the object that reuses the slot.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t version = 0; // 0 is never handed out: a default id is "none"

    // Versions wrap below 2^21 so the packed value stays exact in a Lua number.
    static constexpr uint32_t kVersionMask = (1u << 21) - 1;

    bool IsNone() const { return version == 0; }
    uint64_t Packed() const { return (uint64_t(version) << 32) | slot; }
    static ObjectId FromPacked(uint64_t v) { return {uint32_t(v & 0xffffffffu), uint32_t(v >> 32)}; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
};

} // namespace lumbera

template <> struct std::hash<lumbera::ObjectId> {
    size_t operator()(lumbera::ObjectId id) const noexcept { return std::hash<uint64_t>{}(id.Packed()); }
};
