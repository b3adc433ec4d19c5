/*
 * Binds the byte buffer and the packet centre to Lua classes, with small adapters where the Lua
 * form of a value differs from the C++ one. Optional arguments accept nil, 16-bit characters
 * travel as numbers and packet payloads as strings. The packet functions keep no state of their
 * own; they fetch the engine's one NetPacketCenter on each call and pass the request on. Script
 * functions registered for a command id are wrapped as callbacks identified by the function's
 * address, which lets a later call remove them.
 */
#include "net/script_api.h"

#include "engine/scene/Engine.h"
#include "net/ByteBuffer.h"
#include "net/ConnectionApi.h"
#include "net/NetPacketCenter.h"
#include "script/binding/Binding.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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
// Writes the characters one after another with no count in front, so the reader has to know how
// many to ask ReadChars for.
void WriteChars(ByteBuffer& b, const std::vector<uint16_t>& v) {
    for (uint16_t c : v) b.WriteChar(static_cast<char16_t>(c));
}
// Hands the value back to the script. The cast is needed because the buffer takes char16_t while
// scripts deal in plain numbers.
uint16_t WriteChar(ByteBuffer& b, uint16_t c) {
    b.WriteChar(static_cast<char16_t>(c));
    return c;
}
uint16_t ReadChar(ByteBuffer& b) { return static_cast<uint16_t>(b.ReadChar()); }
// Copies unit by unit into numbers, so a surrogate pair reaches the script as two entries.
std::vector<uint16_t> ReadChars(ByteBuffer& b, int n) {
    std::vector<uint16_t> out;
    for (char16_t c : b.ReadChars(n)) out.push_back(static_cast<uint16_t>(c));
    return out;
}

// The generic write, one overload per kind of Lua value; nil counts as absent.
void WriteNumber(ByteBuffer& b, std::optional<double> v, std::string_view keyword, Engine& e) {
    // A present number is wrapped as a double; nil becomes an empty Value, which leaves its
    // handling to the buffer.
    b.Write(v ? ByteBuffer::Value(*v) : ByteBuffer::Value(), keyword, e.GetLog());
}
void WriteFlag(ByteBuffer& b, bool v, std::string_view keyword, Engine& e) { b.Write(v, keyword, e.GetLog()); }
void WriteText(ByteBuffer& b, std::string v, std::string_view keyword, Engine& e) {
    b.Write(std::move(v), keyword, e.GetLog());
}

double GetPosition(ByteBuffer& b) { return static_cast<double>(b.Position()); }
void SetPosition(ByteBuffer& b, size_t pos) { b.SetPosition(pos); }
double GetLength(ByteBuffer& b) { return static_cast<double>(b.Length()); }

// Names whose types already suit Lua go straight to the ByteBuffer member, the others through the
// adapters above. Length is bound without a setter, so it is read-only to scripts.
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

// The packet centre as scripts see it: packets are (command id, socket type, payload string) and record
// classes are their names.
using ReceiveHandler = script::Handler<void(int32_t, int32_t, const std::vector<uint8_t>&)>;
// Holds nothing: it gives the static functions a C++ type to be bound under, as they work on the
// engine's centre and need no instance.
struct NetPacketCenterApi {};

NetPacketCenter& Center(Engine& e) { return e.Singleton<NetPacketCenter>(); }

// A script callback is equal to every other callback of the same script function.
constexpr char kScriptCallbackKey = 0;
PacketCallback ScriptCallback(script::ScriptFunction fn) {
    // Taken before the capture below moves fn away; a moved-from function might no longer give its
    // address.
    const void* target = fn.Address();
    return PacketCallback(target, &kScriptCallbackKey, [fn = std::move(fn)](const PacketInfo& p) {
        // Used for a packet without bytes, so the reference below has a live vector to bind to and
        // the script gets a zero-length string, not nil.
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& bytes = p.PacketBytes ? *p.PacketBytes : none;
        // Built with an explicit length, so zero bytes inside the payload don't cut the string
        // short.
        fn.Call(p.CmdID, p.SocketType, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    });
}

void RegistLuaReceiveFunc(Engine& e, ReceiveHandler luaFunc) {
    // An empty handler is passed on as an empty value; wrapped in the lambda below it would look
    // like a set one to the centre.
    if (luaFunc.Empty())
        Center(e).RegistLuaReceiveFunc({});
    else
        Center(e).RegistLuaReceiveFunc(
            [h = std::move(luaFunc)](int32_t cmd, int32_t socket, const std::vector<uint8_t>& bytes) {
                h(cmd, socket, bytes);
            });
}
void RegistLuaClass(script::ScriptTable) {}
void RemoveReflect(Engine& e, int32_t msgID, int32_t socketType) { Center(e).RemoveReflect(msgID, socketType); }
std::optional<std::string> GetPacketType(Engine& e, int32_t cmdId, int32_t subCmdId, int32_t socketType) {
    const PacketClass* cls = Center(e).GetPacketType(cmdId, subCmdId, socketType);
    return cls ? std::optional<std::string>(cls->name) : std::nullopt;
}
// Returns (found, CmdID, subCmdId), the in/out numbers as they stand afterwards.
std::tuple<bool, int32_t, int32_t> GetPacketID(Engine& e, std::string className, int32_t cmdID, int32_t subCmdId,
                                               int32_t socketType) {
    NetPacketCenter& center = Center(e);
    const PacketClass* cls = center.FindPacketClass(className, socketType);
    // GetPacketID changes cmdID and subCmdId in place, which Lua can't see, so they are returned
    // as well. An unknown class skips the call: for the numbers 7 and 3 the script then gets
    // (false, 7, 3).
    const bool found = cls && center.GetPacketID(*cls, cmdID, subCmdId, socketType);
    return {found, cmdID, subCmdId};
}
void RegisterRequest(Engine& e, int32_t cmdID, script::ScriptFunction callBack) {
    if (callBack) Center(e).RegisterRequest(cmdID, ScriptCallback(std::move(callBack)));
}
void UnRegisterRequest(Engine& e, int32_t cmdID, script::ScriptFunction callBack) {
    // Builds a fresh callback that matches the registered one by address and key, so the script
    // must pass the same function object, not a second closure with the same body.
    if (callBack) Center(e).UnRegisterRequest(cmdID, ScriptCallback(std::move(callBack)));
}
// The number of callbacks the id's entry holds; nil when it holds none.
std::optional<int32_t> GetPacketRegister(Engine& e, int32_t cmdID) {
    auto list = Center(e).GetPacketRegister(cmdID);
    return list ? std::optional<int32_t>(static_cast<int32_t>(list->size())) : std::nullopt;
}
void MessageDispatch(Engine& e, int32_t cmdID, int32_t socketType, std::optional<std::vector<uint8_t>> bytes) {
    // Nil bytes become an empty payload rather than an absent one.
    Center(e).MessageDispatch(PacketInfo(cmdID, 0, bytes ? std::move(bytes) : std::vector<uint8_t>{}, socketType));
}

void RegisterNetPacketCenter(lua_State* L) {
    // Spells out the signature of ReceiveHandler, the type RegistLuaReceiveFunc takes; change the
    // two together.
    script::HandlerType<void(int32_t, int32_t, const std::vector<uint8_t>&)>(L, "NetPacketCenter_PostReceiveBytes");
    Class<NetPacketCenterApi>(L, "NetPacketCenter")
        .Static<&RegistLuaReceiveFunc>("RegistLuaReceiveFunc")
        .Static<&RegistLuaClass>("RegistLuaClass")
        .Static<&RemoveReflect>("RemoveReflect")
        .Static<&GetPacketType>("GetPacketType")
        .Static<&GetPacketID>("GetPacketID")
        .Static<&RegisterRequest>("RegisterRequest")
        .Static<&UnRegisterRequest>("UnRegisterRequest")
        .Static<&GetPacketRegister>("GetPacketRegister")
        .Static<&MessageDispatch>("MessageDispatch");
}

} // namespace

void RegisterNetScriptApi(lua_State* L) {
    RegisterByteBuffer(L);
    RegisterNetPacketCenter(L);
    RegisterConnectionScriptApi(L);
}

} // namespace lumbera
