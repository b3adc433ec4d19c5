/*
 * Moves typed values in and out of one byte vector through a single position shared by reads and
 * writes. The typed calls come down to WriteRaw, which grows the vector as needed, and ReadRaw,
 * which fills missing bytes with zeros; both advance the position. The keyword write first
 * converts a script's value to the named kind and then calls the matching typed write. To read
 * back what was written, set the position to where it began and read the same kinds in the same
 * order.
 */
#include "net/ByteBuffer.h"

#include "base/NumberText.h"
#include "engine/core/Log.h"
#include "net/Utf16.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace lumbera {

// Changes the position alone and leaves the bytes as they are. Keeping it within kMaxLength
// matters to WriteRaw and ReadRaw, whose subtraction from that limit would otherwise wrap around.
void ByteBuffer::SetPosition(size_t pos) {
    if (pos > kMaxLength)
        throw std::out_of_range("Failed to move a byte buffer to position " + std::to_string(pos) +
                                ": a byte buffer holds at most " + std::to_string(kMaxLength) + " bytes");
    pos_ = pos;
}

void ByteBuffer::WriteRaw(const void* src, size_t n) {
    // An empty write returns before any growth, so it adds no padding even when the position is
    // past the end.
    if (n == 0) return;
    // Compared by subtraction, so a huge n cannot overflow the sum.
    if (n > kMaxLength - pos_)
        throw std::length_error("Failed to write " + std::to_string(n) + " bytes at position " + std::to_string(pos_) +
                                ": a byte buffer holds at most " + std::to_string(kMaxLength) + " bytes");
    // The new bytes are zero, which fills a gap left by SetPosition: 4 bytes held, position 10 and
    // a 2-byte write give 12 bytes, with 4 to 9 zero. A write inside the content overwrites it and
    // keeps what follows.
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    std::memcpy(data_.data() + pos_, src, n);
    pos_ += n;
}

void ByteBuffer::ReadRaw(void* dst, size_t n) {
    auto* out = static_cast<uint8_t*>(dst);
    // With 3 bytes left, a 4-byte read copies 3 and zeroes the last, which for a little-endian
    // number is its top byte.
    const size_t avail = pos_ < data_.size() ? std::min(n, data_.size() - pos_) : 0;
    if (avail > 0) std::memcpy(out, data_.data() + pos_, avail);
    std::fill(out + avail, out + n, uint8_t{0});
    // Moves by the full n even when bytes were missing, stopping at kMaxLength to keep the
    // position in range.
    pos_ = n > kMaxLength - pos_ ? kMaxLength : pos_ + n;
}

// The bit pattern is stored unchanged through the integer path: 1.0f is 0x3F800000, written as 00
// 00 80 3F.
void ByteBuffer::WriteFloat(float v) { WriteLittle(std::bit_cast<uint32_t>(v)); }
void ByteBuffer::WriteDouble(double v) { WriteLittle(std::bit_cast<uint64_t>(v)); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(ReadLittle<uint32_t>()); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReadLittle<uint64_t>()); }

uint8_t ByteBuffer::ReadByte() {
    uint8_t b;
    ReadRaw(&b, 1);
    return b;
}

void ByteBuffer::WriteString(std::string_view utf8) {
    // Checked before the count is written, so a text refused here leaves the stream untouched.
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("Failed to write text of " + std::to_string(utf8.size()) +
                                " bytes: longer than a 32-bit count holds");
    WriteInt(static_cast<int32_t>(utf8.size()));
    WriteRaw(utf8.data(), utf8.size());
}

// "abc" in 5 units takes 10 bytes, the last 4 zero; in 2 units it becomes "ab" with no closing
// zero.
void ByteBuffer::WriteFixedString(std::string_view utf8, int units) {
    if (units < 1) return;
    const std::u16string text = Utf8ToUtf16(utf8);
    for (int i = 0; i < units; ++i) WriteChar(static_cast<size_t>(i) < text.size() ? text[i] : u'\0');
}

// The list writers store no count, so the reader has to know how many elements to ask for.
void ByteBuffer::WriteInts(std::span<const int32_t> v) {
    for (int32_t x : v) WriteInt(x);
}
void ByteBuffer::WriteLongs(std::span<const int64_t> v) {
    for (int64_t x : v) WriteLong(x);
}
void ByteBuffer::WriteChars(std::span<const char16_t> v) {
    for (char16_t x : v) WriteChar(x);
}

std::string ByteBuffer::ReadString() {
    const std::vector<uint8_t> bytes = ReadCountedBytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string ByteBuffer::ReadFixedString(int units) {
    const std::vector<char16_t> text = ReadChars(units);
    return Utf16ToUtf8(std::u16string_view(text.data(), text.size()));
}

std::vector<uint8_t> ByteBuffer::ReadBytes(int n) {
    if (n < 1) return {};
    std::vector<uint8_t> out(static_cast<size_t>(n));
    ReadRaw(out.data(), out.size());
    return out;
}

std::vector<uint8_t> ByteBuffer::ReadCountedBytes() {
    const int32_t n = ReadInt();
    // A count read from the stream may be garbage: a truncated tail reads zero-filled like any other read,
    // but a count far beyond the end would only allocate zeros.
    const size_t left = pos_ < data_.size() ? data_.size() - pos_ : 0;
    // With 10 bytes left, a count of 65546 is accepted and 65547 throws. The count itself has been
    // consumed by then. A negative count passes here and ReadBytes returns nothing for it.
    if (n > 0 && static_cast<size_t>(n) > left + kMaxCountedZeroFill)
        throw std::length_error("Failed to read counted bytes: count " + std::to_string(n) + " runs " +
                                std::to_string(static_cast<size_t>(n) - left) + " bytes past the end of the stream");
    return ReadBytes(n);
}

// The list readers return n elements whatever the stream holds, with zeros past its end; n below 1
// gives an empty list and leaves the position alone.
std::vector<int32_t> ByteBuffer::ReadInts(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(ReadInt());
    return out;
}
std::vector<int64_t> ByteBuffer::ReadLongs(int n) {
    std::vector<int64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(ReadLong());
    return out;
}
std::vector<char16_t> ByteBuffer::ReadChars(int n) {
    std::vector<char16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(ReadChar());
    return out;
}

namespace {

[[noreturn]] void CannotConvert(std::string_view what, std::string_view keyword) {
    throw std::invalid_argument("Failed to write '" + std::string(keyword) + "': " + std::string(what));
}

// The value as a number: flags are 0 or 1, texts are parsed, absent is zero.
double AsNumber(const ByteBuffer::Value& v, std::string_view keyword) {
    if (std::holds_alternative<std::monostate>(v)) return 0;
    if (const bool* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const double* d = std::get_if<double>(&v)) return *d;
    const std::string& s = std::get<std::string>(v);
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // The whole text must be used up, so "12x" and "12 " are refused. Empty text needs its own
    // test, because there the parse ends where the text does.
    if (s.empty() || end != s.c_str() + s.size()) CannotConvert("'" + s + "' is not a number", keyword);
    return d;
}

// A whole number of type T, rounded to the nearest (ties to even); out of range is an error.
template <class T> T AsInteger(const ByteBuffer::Value& v, std::string_view keyword) {
    const double d = std::nearbyint(AsNumber(v, keyword));
    // The bounds as doubles: the upper one is 2^bits (or 2^(bits-1)), exclusive.
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    // The digits leave out the sign bit: 15 for int16_t gives 32768, 8 for uint8_t gives 256. The
    // largest 64-bit values have no exact double, so a power of two serves as the bound.
    const double hi = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // Written as a negation so that NaN, which fails both comparisons, is refused too. Rounding
    // comes first: for a byte, 255.4 passes as 255 and 255.5 becomes 256 and throws.
    if (!(d >= lo && d < hi)) CannotConvert("value out of range", keyword);
    return static_cast<T>(d);
}

// Text must be one of the four spellings, so even "1" is refused. Absent counts as false and a
// nonzero number as true.
bool AsFlag(const ByteBuffer::Value& v, std::string_view keyword) {
    if (const std::string* s = std::get_if<std::string>(&v)) {
        if (*s == "true" || *s == "True") return true;
        if (*s == "false" || *s == "False") return false;
        CannotConvert("'" + *s + "' is not a flag", keyword);
    }
    return AsNumber(v, keyword) != 0;
}

// Unlike the number conversions, an absent value is an error here. Flags take the capitalised
// spelling, which AsFlag also accepts.
std::string AsText(const ByteBuffer::Value& v, std::string_view keyword) {
    if (std::holds_alternative<std::monostate>(v)) CannotConvert("no text given", keyword);
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (const double* d = std::get_if<double>(&v)) return NumberText(*d);
    return std::get<std::string>(v);
}

} // namespace

// Keywords match by exact case. Conversion happens before the typed write, so a value that cannot
// be converted throws with the stream unchanged. Numbers pass through a double, which holds each
// whole number exactly up to 2^53.
void ByteBuffer::Write(const Value& value, std::string_view keyword, Log& log) {
    if (keyword == "bool")
        WriteBool(AsFlag(value, keyword));
    else if (keyword == "byte")
        WriteByte(AsInteger<uint8_t>(value, keyword));
    else if (keyword == "short")
        WriteShort(AsInteger<int16_t>(value, keyword));
    else if (keyword == "ushort" || keyword == "word")
        WriteUShort(AsInteger<uint16_t>(value, keyword));
    else if (keyword == "char")
        WriteChar(static_cast<char16_t>(AsInteger<uint16_t>(value, keyword)));
    else if (keyword == "int")
        WriteInt(AsInteger<int32_t>(value, keyword));
    else if (keyword == "uint" || keyword == "dword")
        WriteUInt(AsInteger<uint32_t>(value, keyword));
    else if (keyword == "long" || keyword == "longlong")
        WriteLong(AsInteger<int64_t>(value, keyword));
    else if (keyword == "ulong")
        WriteULong(AsInteger<uint64_t>(value, keyword));
    else if (keyword == "float")
        WriteFloat(static_cast<float>(AsNumber(value, keyword)));
    else if (keyword == "double")
        WriteDouble(AsNumber(value, keyword));
    else if (keyword == "string")
        WriteString(AsText(value, keyword));
    else
        log.Error("Write with error:" + std::string(keyword));
}

} // namespace lumbera
