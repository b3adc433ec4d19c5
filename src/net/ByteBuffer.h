#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumbera {

class Log;

// A growable in-memory byte stream with typed reads and writes. Numbers are little-endian with no padding;
// reads past the end are not errors: the missing bytes read as zero.
class ByteBuffer {
public:
    // A value for the keyword write, as a script hands it over: absent, a flag, a number or a text.
    using Value = std::variant<std::monostate, bool, double, std::string>;

    ByteBuffer() = default;
    // A stream over existing bytes, positioned at the start for reading.
    explicit ByteBuffer(std::span<const uint8_t> bytes) : data_(bytes.begin(), bytes.end()) {}

    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(uint8_t v) { WriteRaw(&v, 1); }
    void WriteShort(int16_t v) { WriteLittle(static_cast<uint16_t>(v)); }
    void WriteUShort(uint16_t v) { WriteLittle(v); }
    void WriteChar(char16_t v) { WriteLittle(static_cast<uint16_t>(v)); }
    void WriteInt(int32_t v) { WriteLittle(static_cast<uint32_t>(v)); }
    void WriteUInt(uint32_t v) { WriteLittle(v); }
    void WriteLong(int64_t v) { WriteLittle(static_cast<uint64_t>(v)); }
    void WriteULong(uint64_t v) { WriteLittle(v); }
    void WriteFloat(float v);
    void WriteDouble(double v);
    // A signed 32-bit byte count, then the UTF-8 bytes.
    void WriteString(std::string_view utf8);
    // Exactly `units` UTF-16 code units: the text's, cut or padded with zero units; below 1 writes nothing.
    void WriteFixedString(std::string_view utf8, int units);
    void WriteBytes(std::span<const uint8_t> bytes) { WriteRaw(bytes.data(), bytes.size()); }
    void WriteInts(std::span<const int32_t> v);
    void WriteLongs(std::span<const int64_t> v);
    void WriteChars(std::span<const char16_t> v);
    // The scripts' generic write: converts the value to the kind the keyword names. An unknown keyword writes
    // nothing and logs "Write with error:<keyword>"; an absent text or an unconvertible value throws.
    void Write(const Value& value, std::string_view keyword, Log& log);

    bool ReadBool() { return ReadByte() != 0; }
    uint8_t ReadByte();
    int16_t ReadShort() { return static_cast<int16_t>(ReadLittle<uint16_t>()); }
    uint16_t ReadUShort() { return ReadLittle<uint16_t>(); }
    char16_t ReadChar() { return static_cast<char16_t>(ReadLittle<uint16_t>()); }
    int32_t ReadInt() { return static_cast<int32_t>(ReadLittle<uint32_t>()); }
    uint32_t ReadUInt() { return ReadLittle<uint32_t>(); }
    int64_t ReadLong() { return static_cast<int64_t>(ReadLittle<uint64_t>()); }
    uint64_t ReadULong() { return ReadLittle<uint64_t>(); }
    float ReadFloat();
    double ReadDouble();
    // A count, then that many bytes as UTF-8 (a negative count reads as empty; the count's limit as below).
    std::string ReadString();
    // `units` UTF-16 code units, zero units kept, as UTF-8.
    std::string ReadFixedString(int units);
    // Exactly n bytes (none when n < 1), zero-filled where the stream ran out.
    std::vector<uint8_t> ReadBytes(int n);
    // A signed 32-bit count, then that many bytes. A count running more than kMaxCountedZeroFill bytes past
    // the end throws instead of allocating zeros.
    std::vector<uint8_t> ReadCountedBytes();
    static constexpr size_t kMaxCountedZeroFill = 65536;
    std::vector<int32_t> ReadInts(int n);
    std::vector<int64_t> ReadLongs(int n);
    std::vector<char16_t> ReadChars(int n);

    // Every byte written so far, whatever the position.
    const std::vector<uint8_t>& Content() const { return data_; }
    std::vector<uint8_t> ToBytes() const { return data_; }
    size_t Position() const { return pos_; }
    // Moves the position; beyond the end, the next write pads with zero bytes. Beyond kMaxLength throws
    // std::out_of_range.
    void SetPosition(size_t pos);
    // The most bytes a stream holds, as a signed 32-bit length can count them.
    static constexpr size_t kMaxLength = 0x7FFFFFFF;
    size_t Length() const { return data_.size(); }

private:
    void WriteRaw(const void* src, size_t n);
    // Copies n bytes from the position, zero-filled past the end, and moves the position by n.
    void ReadRaw(void* dst, size_t n);
    template <class U> void WriteLittle(U v) {
        uint8_t b[sizeof(U)];
        for (size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
        WriteRaw(b, sizeof(U));
    }
    template <class U> U ReadLittle() {
        uint8_t b[sizeof(U)];
        ReadRaw(b, sizeof(U));
        U v = 0;
        for (size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | static_cast<U>(U(b[i]) << (8 * i)));
        return v;
    }

    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

} // namespace lumbera
