/*
 * Looks up the engine's coder and reads timestamps from buffers.
 */
#include "net/NetBufferCoder.h"

#include "engine/scene/Engine.h"

namespace lumbera {

NetBufferCoder& NetBufferCoder::Of(Engine& engine) { return engine.Singleton<NetBufferCoder>(); }

int64_t NetBufferCoder::GetTimeStamp(std::span<const uint8_t> buffer) {
    uint64_t v = 0;
    for (size_t i = 4; i < 12; ++i) v = (v << 8) | (i < buffer.size() ? buffer[i] : 0);
    // Accumulated unsigned; a set top bit in byte 4 makes the result negative.
    return static_cast<int64_t>(v);
}

} // namespace lumbera
