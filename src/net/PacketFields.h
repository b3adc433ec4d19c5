/*
 * Turns a member pointer into a PacketField whose plain function pointers write, read and size
 * that member. Of fills the descriptor from Routines, whose static functions cast the base record
 * to the class that owns the member and then choose at compile time between number, record and
 * array. Nested records go back through NetPacket, which walks their own table, so the routines
 * recurse to whatever depth the records nest. Writing, reading and sizing have to agree on element
 * order and width, because a mismatch in one would shift the fields that follow.
 */
#pragma once

// Field descriptors made from member pointers, for the field tables of record classes:
//
//   static const PacketClass cls{"TCP_Command", {PacketFields::Of<&TCP_Command::wMainCmdID>("wMainCmdID"), ...}};
//
// The routines below carry the per-type rules of the serializer; NetPacket walks the table.

#include "engine/core/Log.h"
#include "net/NetPacket.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace lumbera::PacketFields {

namespace detail {

// Spells a type for descriptions and log messages. A type without a case of its own falls back to
// typeid, whose text depends on the compiler.
template <class E> struct TypeName {
    static std::string Get() {
        if constexpr (std::is_same_v<E, int32_t>)
            return "int32_t";
        else if constexpr (std::is_same_v<E, bool>)
            return "bool";
        else if constexpr (std::is_same_v<E, uint32_t>)
            return "uint32_t";
        else if constexpr (std::is_same_v<E, int16_t>)
            return "int16_t";
        else if constexpr (std::is_same_v<E, uint16_t>)
            return "uint16_t";
        else if constexpr (std::is_same_v<E, int64_t>)
            return "int64_t";
        else if constexpr (std::is_same_v<E, uint64_t>)
            return "uint64_t";
        else if constexpr (std::is_same_v<E, uint8_t>)
            return "uint8_t";
        else if constexpr (std::is_same_v<E, char16_t>)
            return "char16_t";
        else if constexpr (std::is_same_v<E, float>)
            return "float";
        else if constexpr (std::is_same_v<E, double>)
            return "double";
        else if constexpr (std::is_same_v<E, int8_t>)
            return "int8_t";
        else if constexpr (std::is_same_v<E, std::string>)
            return "std::string";
        else if constexpr (std::is_base_of_v<NetPacket, E>)
            return E::StaticClass().name;
        else
            return typeid(E).name();
    }
};
// Recurses once per array level, so a vector of vectors of uint8_t becomes "uint8_t[][]".
template <class E> struct TypeName<std::vector<E>> {
    static std::string Get() { return TypeName<E>::Get() + "[]"; }
};

// The eleven number kinds, matched by exact type.
template <class E>
inline constexpr bool kIsNumber =
    std::is_same_v<E, int32_t> || std::is_same_v<E, bool> || std::is_same_v<E, uint32_t> ||
    std::is_same_v<E, int16_t> || std::is_same_v<E, uint16_t> || std::is_same_v<E, int64_t> ||
    std::is_same_v<E, uint64_t> || std::is_same_v<E, uint8_t> || std::is_same_v<E, char16_t> ||
    std::is_same_v<E, float> || std::is_same_v<E, double>;
template <class E> inline constexpr bool kIsRecord = std::is_base_of_v<NetPacket, E>;

// The last branch takes whatever was not matched before it, so callers test kIsNumber first, which
// leaves only double for it.
template <class E> void WriteNumber(ByteBuffer& b, E v) {
    if constexpr (std::is_same_v<E, int32_t>)
        b.WriteInt(v);
    else if constexpr (std::is_same_v<E, bool>)
        b.WriteBool(v);
    else if constexpr (std::is_same_v<E, uint32_t>)
        b.WriteUInt(v);
    else if constexpr (std::is_same_v<E, int16_t>)
        b.WriteShort(v);
    else if constexpr (std::is_same_v<E, uint16_t>)
        b.WriteUShort(v);
    else if constexpr (std::is_same_v<E, int64_t>)
        b.WriteLong(v);
    else if constexpr (std::is_same_v<E, uint64_t>)
        b.WriteULong(v);
    else if constexpr (std::is_same_v<E, uint8_t>)
        b.WriteByte(v);
    else if constexpr (std::is_same_v<E, char16_t>)
        b.WriteChar(v);
    else if constexpr (std::is_same_v<E, float>)
        b.WriteFloat(v);
    else
        b.WriteDouble(v);
}

// Has to mirror WriteNumber case for case; a new number kind needs a branch in both, and an entry
// in kIsNumber.
template <class E> E ReadNumber(ByteBuffer& b) {
    if constexpr (std::is_same_v<E, int32_t>)
        return b.ReadInt();
    else if constexpr (std::is_same_v<E, bool>)
        return b.ReadBool();
    else if constexpr (std::is_same_v<E, uint32_t>)
        return b.ReadUInt();
    else if constexpr (std::is_same_v<E, int16_t>)
        return b.ReadShort();
    else if constexpr (std::is_same_v<E, uint16_t>)
        return b.ReadUShort();
    else if constexpr (std::is_same_v<E, int64_t>)
        return b.ReadLong();
    else if constexpr (std::is_same_v<E, uint64_t>)
        return b.ReadULong();
    else if constexpr (std::is_same_v<E, uint8_t>)
        return b.ReadByte();
    else if constexpr (std::is_same_v<E, char16_t>)
        return b.ReadChar();
    else if constexpr (std::is_same_v<E, float>)
        return b.ReadFloat();
    else
        return b.ReadDouble();
}

// One value of a non-array type.
template <class E> void SerializeBase(ByteBuffer& b, const E& v, Log& log) {
    if constexpr (kIsNumber<E>)
        WriteNumber<E>(b, v);
    else if constexpr (kIsRecord<E>)
        v.Serialize(b, log);
    else
        log.Error("Serialize 未处理类型  " + TypeName<E>::Get());
}

// An unhandled type gives nullopt and consumes no bytes. SerializeBase writes none for it either,
// so the fields after it stay aligned.
template <class E> std::optional<E> DeserializeBase(ByteBuffer& b, Log& log) {
    if constexpr (kIsNumber<E>) {
        return ReadNumber<E>(b);
    } else if constexpr (kIsRecord<E>) {
        E record;
        record.Deserialize(b, log);
        return record;
    } else {
        log.Error("DeserializeBase 未处理类型  " + TypeName<E>::Get());
        return std::nullopt;
    }
}

template <class E> int32_t NetPacketSizeBase(NetPacketSizeCache& cache, Log& log) {
    if constexpr (kIsNumber<E>) {
        // sizeof(bool) is left to the implementation by the language, so the serialized bool is
        // counted as one byte explicitly.
        return static_cast<int32_t>(std::is_same_v<E, bool> ? 1 : sizeof(E));
    } else if constexpr (kIsRecord<E>) {
        // The nested class is looked up in the same cache, so once its size is stored, other
        // classes that contain it do not walk it again.
        return NetPacket::NetPacketSize(E::StaticClass(), cache, log);
    } else {
        log.Error("NetPacketSizeBase 未处理类型  " + TypeName<E>::Get());
        return 0;
    }
}

// Peels the array levels off a field type. Depth 0 has no Element, so code that needs one must sit
// behind a depth check.
template <class T> struct ArrayOf { static constexpr int kDepth = 0; };
template <class E> struct ArrayOf<std::vector<E>> {
    static constexpr int kDepth = 1;
    using Element = E;
};
// A vector of vectors matches the specialization above as well; this one wins because it is more
// specialized. Element is then a whole inner vector and Inner the item type.
template <class E> struct ArrayOf<std::vector<std::vector<E>>> {
    static constexpr int kDepth = 2;
    using Element = std::vector<E>;
    using Inner = E;
};

// Splits a member pointer type into its class and the member's type. The primary template is left
// undefined, so anything but a member pointer fails to compile.
template <class M> struct MemberOf;
template <class R, class T> struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

// Counts below zero hold no elements.
inline size_t Count(int32_t n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// An array field written as exactly its annotated length: cut when longer, padded with defaults when shorter.
template <class T> void WriteArray(ByteBuffer& b, const T& value, const PacketFieldAttribute& attr, Log& log) {
    using A = ArrayOf<T>;
    // Arrays of arrays are written as a full rectangle, row by row. With lengths 2 and 3, the
    // value [[1], [2, 3, 4, 5]] goes out as 1, 0, 0, 2, 3, 4.
    if constexpr (A::kDepth == 2) {
        if (attr.ArraySizeConst2 != 0) {
            using E = typename A::Inner;
            for (size_t i = 0; i < Count(attr.ArraySizeConst); ++i) {
                // Null for a row the value does not have, so that the whole row is padded with
                // defaults.
                const std::vector<E>* inner = i < value.size() ? &value[i] : nullptr;
                for (size_t j = 0; j < Count(attr.ArraySizeConst2); ++j)
                    SerializeBase<E>(b, inner && j < inner->size() ? (*inner)[j] : E{}, log);
            }
            return;
        }
    }
    using E = typename A::Element;
    // An array of arrays whose ArraySizeConst2 is 0 also comes here. Its element is then a vector,
    // which SerializeBase logs once per element without writing anything.
    for (size_t i = 0; i < Count(attr.ArraySizeConst); ++i) SerializeBase<E>(b, i < value.size() ? value[i] : E{}, log);
}

template <class T> T ReadArray(ByteBuffer& b, const PacketFieldAttribute& attr, Log& log) {
    using A = ArrayOf<T>;
    using E = typename A::Element;
    // The length comes from the annotation, since the bytes carry no element count. Elements start
    // as defaults and stay so where nothing can be read.
    T out(Count(attr.ArraySizeConst));
    if constexpr (A::kDepth == 2) {
        if (attr.ArraySizeConst2 != 0) {
            using I = typename A::Inner;
            for (E& inner : out) {
                inner.resize(Count(attr.ArraySizeConst2));
                // auto&& is needed for arrays of bool: iterating std::vector of bool yields
                // temporary proxies, which a plain non-const reference cannot bind to.
                for (auto&& item : inner)
                    if (std::optional<I> v = DeserializeBase<I>(b, log)) item = std::move(*v);
            }
            return out;
        }
    }
    for (auto&& item : out)
        if (std::optional<E> v = DeserializeBase<E>(b, log)) item = std::move(*v);
    return out;
}

// M is a template argument, so these functions capture nothing and fit the plain function pointers
// of PacketField.
template <auto M> struct Routines {
    using R = typename MemberOf<decltype(M)>::Record;
    using T = typename MemberOf<decltype(M)>::Type;
    using A = ArrayOf<T>;

    static void Write(const NetPacket& record, const PacketField& f, ByteBuffer& b, Log& log) {
        // The cast is unchecked: a descriptor may only be used with a record of class R or one
        // derived from it.
        const T& value = static_cast<const R&>(record).*M;
        if constexpr (A::kDepth > 0) {
            if (!f.attribute)
                log.Error("只处理定长数组！出错 " + record.Class().name + " " + f.description);
            else
                WriteArray<T>(b, value, *f.attribute, log);
        } else {
            SerializeBase<T>(b, value, log);
        }
    }

    static void Read(NetPacket& record, const PacketField& f, ByteBuffer& b, Log& log) {
        T& value = static_cast<R&>(record).*M;
        if constexpr (kIsNumber<T>) {
            value = ReadNumber<T>(b);
        } else if constexpr (kIsRecord<T>) {
            // Read into a fresh record, so nothing the member held before survives, not even in
            // nested fields that the read skips.
            T nested;
            nested.Deserialize(b, log);
            value = std::move(nested);
        } else if constexpr (A::kDepth > 0) {
            // Without a length the member keeps its former value and no bytes are consumed, just
            // as Write puts none out.
            if (!f.attribute)
                log.Error("只处理定长数组！出错 " + record.Class().name + " " + f.description);
            else
                value = ReadArray<T>(b, *f.attribute, log);
        } else {
            log.Error("Deserialize 未处理类型  " + f.description);
        }
    }

    static std::optional<int32_t> Size(const PacketField& f, NetPacketSizeCache& cache, Log& log) {
        if constexpr (A::kDepth > 0) {
            if (!f.attribute) {
                log.Error("NetPacketSize 只处理定长数组！出错 " + R::StaticClass().name + " " + f.description);
                // nullopt, unlike a size of 0, makes NetPacketSize give up on the whole class.
                return std::nullopt;
            }
            int64_t n = static_cast<int64_t>(Count(f.attribute->ArraySizeConst));
            int64_t element = 0;
            // For lengths 4 and 3 with uint16_t items, n becomes 12 and element 2, giving 24
            // bytes.
            if constexpr (A::kDepth == 2) {
                if (f.attribute->ArraySizeConst2 != 0) {
                    n *= static_cast<int64_t>(Count(f.attribute->ArraySizeConst2)); // both below 2^31
                    element = NetPacketSizeBase<typename A::Inner>(cache, log);
                } else {
                    // The element is itself a vector here, which is logged and counted as 0 bytes,
                    // matching what WriteArray puts out for it.
                    element = NetPacketSizeBase<typename A::Element>(cache, log);
                }
            } else {
                element = NetPacketSizeBase<typename A::Element>(cache, log);
            }
            // Sizes past what 32 bits hold saturate instead of wrapping.
            n = std::min<int64_t>(n, INT32_MAX);
            // With both factors below 2^31 the product fits in 64 bits. For example, 300000000
            // doubles come to 2400000000 bytes, which is cut to 2147483647.
            return static_cast<int32_t>(std::min<int64_t>(n * element, INT32_MAX));
        } else {
            return NetPacketSizeBase<T>(cache, log);
        }
    }
};

} // namespace detail

// The descriptor of the field that member pointer M names; arrays need their fixed length.
template <auto M> PacketField Of(std::string name, std::optional<PacketFieldAttribute> attribute = std::nullopt) {
    using Rt = detail::Routines<M>;
    PacketField f;
    // Has to come before name is moved from. For a record member this calls the nested class's
    // StaticClass while the outer table is still being built.
    f.description = detail::TypeName<typename Rt::T>::Get() + " " + name;
    f.name = std::move(name);
    f.depth = Rt::A::kDepth;
    f.attribute = attribute;
    f.write = &Rt::Write;
    f.read = &Rt::Read;
    f.size = &Rt::Size;
    return f;
}

} // namespace lumbera::PacketFields
