/*
 * Turns a record into bytes and back by walking the field table its Class() returns and calling
 * the write or read routine stored with each field, so table order is byte order. The sizing walk
 * uses the same table and stores its result in the cache passed in.
 */
#include "net/NetPacket.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>

namespace lumbera {

std::vector<uint8_t> NetPacket::Serialize(Log& log) const {
    ByteBuffer buffer;
    Serialize(buffer, log);
    return buffer.ToBytes();
}

void NetPacket::Serialize(ByteBuffer& buffer, Log& log) const {
    for (const PacketField& field : Class().fields) Serialize(buffer, field, log);
}

void NetPacket::Deserialize(std::span<const uint8_t> bytes, Log& log) {
    ByteBuffer buffer(bytes);
    Deserialize(buffer, log);
}

void NetPacket::Deserialize(ByteBuffer& buffer, Log& log) {
    for (const PacketField& field : Class().fields) Deserialize(buffer, field, log);
}

int32_t NetPacket::NetPacketSize(const PacketClass& cls, NetPacketSizeCache& cache, Log& log) {
    if (const int32_t* known = cache.Find(cls)) return *known;
    cache.CountWalk();
    int64_t sum = 0;
    for (const PacketField& field : cls.fields) {
        const std::optional<int32_t> size = field.size(field, cache, log);
        // Leaves before Store, so the next call walks the fields and logs the error again.
        if (!size) return 0;
        sum += *size;
    }
    // Summed in 64 bits: two fields of 2147483647 bytes add up to 4294967294, which is cut to
    // 2147483647.
    const auto total = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    cache.Store(cls, total);
    return total;
}

} // namespace lumbera
