#pragma once

#include "net/ByteBuffer.h"
#include "net/NetPacketSizeCache.h"
#include "net/PacketFieldAttribute.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Log;
class NetPacket;

// One public field of a record class: its name and description ("type name"), its annotation, and the
// routines that write, read and size it (made from the member pointer by PacketFields.h).
struct PacketField {
    std::string name;
    std::string description;
    int depth = 0; // 0 a single value, 1 an array, 2 an array of arrays
    std::optional<PacketFieldAttribute> attribute;
    void (*write)(const NetPacket& record, const PacketField& field, ByteBuffer& buffer, Log& log) = nullptr;
    void (*read)(NetPacket& record, const PacketField& field, ByteBuffer& buffer, Log& log) = nullptr;
    // The field's byte size; nullopt when the field cannot be sized (the error is logged).
    std::optional<int32_t> (*size)(const PacketField& field, NetPacketSizeCache& cache, Log& log) = nullptr;
};

// The fields of a record class in declaration order: the layout of its serialized form.
struct PacketClass {
    std::string name;
    std::vector<PacketField> fields;
};

// Base of fixed-layout records: fields in declaration order, little-endian, no padding, nested records and
// fixed-length arrays inline. Problems are logged at error level and the next field goes on.
class NetPacket {
public:
    virtual ~NetPacket() = default;
    virtual const PacketClass& Class() const = 0;

    std::vector<uint8_t> Serialize(Log& log) const;
    void Serialize(ByteBuffer& buffer, Log& log) const;
    void Serialize(ByteBuffer& buffer, const PacketField& field, Log& log) const {
        field.write(*this, field, buffer, log);
    }

    // Fields beyond the end of the bytes read as zero.
    void Deserialize(std::span<const uint8_t> bytes, Log& log);
    void Deserialize(ByteBuffer& buffer, Log& log);
    void Deserialize(ByteBuffer& buffer, const PacketField& field, Log& log) { field.read(*this, field, buffer, log); }
    template <class T> static T Deserialize(std::span<const uint8_t> bytes, Log& log) {
        T record;
        record.Deserialize(bytes, log);
        return record;
    }

    // Byte size of a record class, served from the cache after the first computation; 0 when a field
    // cannot be sized (nothing is stored then).
    static int32_t NetPacketSize(const PacketClass& cls, NetPacketSizeCache& cache, Log& log);
    template <class T> static int32_t NetPacketSize(NetPacketSizeCache& cache, Log& log) {
        return NetPacketSize(T::StaticClass(), cache, log);
    }

protected:
    NetPacket() = default;
    NetPacket(const NetPacket&) = default;
    NetPacket& operator=(const NetPacket&) = default;
};

} // namespace lumbera
