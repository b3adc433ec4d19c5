#include "net/script_api.h"

#include "engine/scene/Engine.h"
#include "net/ByteBuffer.h"
#include "script/binding/Binding.h"

#include <optional>
#include <string>
#include <vector>

namespace lumbera {

namespace {

using script::Class;

// Members whose script form differs from the C++ one: byte arrays are Lua strings, lists are tables,
// numbers arrive as Lua numbers.
void WriteBytes(ByteBuffer& b, const std::vector<uint8_t>& bytes) { b.WriteBytes(bytes); }
void WriteFixedString(ByteBuffer& b, std::optional<std::string> text, int units) {
    b.WriteFixedString(text.value_or(""), units);
}
void WriteInts(ByteBuffer& b, const std::vector<int32_t>& v) { b.WriteInts(v); }
void WriteLongs(ByteBuffer& b, const std::vector<int64_t>& v) { b.WriteLongs(v); }
void WriteChars(ByteBuffer& b, const std::vector<uint16_t>& v) {
    for (uint16_t c : v) b.WriteChar(static_cast<char16_t>(c));
}
uint16_t WriteChar(ByteBuffer& b, uint16_t c) {
    b.WriteChar(static_cast<char16_t>(c));
    return c;
}
uint16_t ReadChar(ByteBuffer& b) { return static_cast<uint16_t>(b.ReadChar()); }
std::vector<uint16_t> ReadChars(ByteBuffer& b, int n) {
    std::vector<uint16_t> out;
    for (char16_t c : b.ReadChars(n)) out.push_back(static_cast<uint16_t>(c));
    return out;
}

// The generic write, one overload per kind of Lua value; nil counts as absent.
void WriteNumber(ByteBuffer& b, std::optional<double> v, std::string_view keyword, Engine& e) {
    b.Write(v ? ByteBuffer::Value(*v) : ByteBuffer::Value(), keyword, e.GetLog());
}
void WriteFlag(ByteBuffer& b, bool v, std::string_view keyword, Engine& e) { b.Write(v, keyword, e.GetLog()); }
void WriteText(ByteBuffer& b, std::string v, std::string_view keyword, Engine& e) {
    b.Write(std::move(v), keyword, e.GetLog());
}

double GetPosition(ByteBuffer& b) { return static_cast<double>(b.Position()); }
void SetPosition(ByteBuffer& b, size_t pos) { b.SetPosition(pos); }
double GetLength(ByteBuffer& b) { return static_cast<double>(b.Length()); }

void RegisterByteBuffer(lua_State* L) {
    Class<ByteBuffer>(L, "ByteBuffer")
        .Method<&ByteBuffer::WriteBool>("WriteBool")
        .Method<&ByteBuffer::WriteByte>("WriteByte")
        .Method<&ByteBuffer::WriteShort>("WriteShort")
        .Method<&ByteBuffer::WriteUShort>("WriteUShort")
        .Method<&WriteChar>("WriteChar")
        .Method<&ByteBuffer::WriteInt>("WriteInt")
        .Method<&ByteBuffer::WriteUInt>("WriteUInt")
        .Method<&ByteBuffer::WriteLong>("WriteLong")
        .Method<&ByteBuffer::WriteULong>("WriteULong")
        .Method<&ByteBuffer::WriteFloat>("WriteFloat")
        .Method<&ByteBuffer::WriteDouble>("WriteDouble")
        .Method<&ByteBuffer::WriteString>("WriteString")
        .Method<&WriteFixedString>("WriteFixedString")
        .Method<&WriteBytes>("WriteBytes")
        .Method<&WriteInts>("WriteInts")
        .Method<&WriteLongs>("WriteLongs")
        .Method<&WriteChars>("WriteChars")
        .Method<&WriteNumber, &WriteFlag, &WriteText>("Write")
        .Method<&ByteBuffer::ReadBool>("ReadBool")
        .Method<&ByteBuffer::ReadByte>("ReadByte")
        .Method<&ByteBuffer::ReadShort>("ReadShort")
        .Method<&ByteBuffer::ReadUShort>("ReadUShort")
        .Method<&ReadChar>("ReadChar")
        .Method<&ByteBuffer::ReadInt>("ReadInt")
        .Method<&ByteBuffer::ReadUInt>("ReadUInt")
        .Method<&ByteBuffer::ReadLong>("ReadLong")
        .Method<&ByteBuffer::ReadULong>("ReadULong")
        .Method<&ByteBuffer::ReadFloat>("ReadFloat")
        .Method<&ByteBuffer::ReadDouble>("ReadDouble")
        .Method<&ByteBuffer::ReadString>("ReadString")
        .Method<&ByteBuffer::ReadFixedString>("ReadFixedString")
        .Method<&ByteBuffer::ReadBytes>("ReadBytes")
        .Method<&ByteBuffer::ReadCountedBytes>("ReadCountedBytes")
        .Method<&ByteBuffer::ReadInts>("ReadInts")
        .Method<&ByteBuffer::ReadLongs>("ReadLongs")
        .Method<&ReadChars>("ReadChars")
        .Method<&ByteBuffer::ToBytes>("ToBytes")
        .Property<&GetPosition, &SetPosition>("Position")
        .Property<&GetLength>("Length");
}

} // namespace

void RegisterNetScriptApi(lua_State* L) { RegisterByteBuffer(L); }

} // namespace lumbera
