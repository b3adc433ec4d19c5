/*
 * Drives the byte buffer from Lua, as content does, and reads the results back through script
 * globals. Buffers come either from the test, which places one in a global, or from
 * GameUtils.NewByteBuffer. The tests cover typed writes and reads, reading over given bytes, and
 * the write that takes its type as a word. One position serves both writing and reading, so a
 * script has to set it back before reading what it wrote.
 */
#include "core/GameMgr.h"
#include "net/ByteBuffer.h"
#include "script/binding/StackValue.h"
#include "script/state/ScriptState.h"
#include "support/CoreFixture.h"

#include <lua.hpp>

using namespace lumbera;
using lumbera::test::CoreFixture;

namespace {

// The byte buffer as content sees it. Content gets one from GameUtils.NewByteBuffer; here the test also puts one
// into the global `buf` (empty) or `src` (over bytes).
class NetScriptApi : public CoreFixture {
protected:
    void SetUp() override {
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
        ASSERT_NE(State(), nullptr);
    }
    // Moves the buffer into the Lua state, which owns it from then on. lua_setglobal pops the
    // pushed value, so the stack is left as it was.
    void Put(const char* name, ByteBuffer b) {
        lua_State* L = State()->L();
        script::Stack<ByteBuffer>::Push(L, std::move(b));
        lua_setglobal(L, name);
    }
};

// Reads must follow in the order of the writes, since the buffer holds no type marks. "ab" at
// width 4 gets two zero bytes, and nil at width 1 becomes one zero byte.
TEST_F(NetScriptApi, TypedWritesAndReadsRoundTrip) {
    Put("buf", ByteBuffer{});
    Lua(R"(
        buf:WriteBool(true); buf:WriteByte(255); buf:WriteShort(-2); buf:WriteUShort(65535)
        buf:WriteChar(20013); buf:WriteInt(-5); buf:WriteUInt(4000000000); buf:WriteLong(-7)
        buf:WriteULong(9); buf:WriteFloat(0.5); buf:WriteDouble(1.25); buf:WriteString("héllo")
        buf:WriteFixedString("ab", 4); buf:WriteFixedString(nil, 1); buf:WriteBytes("\1\2")
        buf:WriteInts({1, -1}); buf:WriteLongs({3}); buf:WriteChars({97, 98})
        len, pos = buf.Length, buf.Position
        buf.Position = 0
        r = {buf:ReadBool(), buf:ReadByte(), buf:ReadShort(), buf:ReadUShort(), buf:ReadChar(), buf:ReadInt(),
             buf:ReadUInt(), buf:ReadLong(), buf:ReadULong(), buf:ReadFloat(), buf:ReadDouble(), buf:ReadString()}
        fixed = buf:ReadFixedString(4) == "ab\0\0"
        nofixed = buf:ReadFixedString(1) == "\0"
        raw = buf:ReadBytes(2) == "\1\2"
        local ints = buf:ReadInts(2)
        local longs = buf:ReadLongs(1)
        local chars = buf:ReadChars(2)
        arrays = table.concat({ints[1], ints[2], longs[1], chars[1], chars[2]}, ",")
        past = buf:ReadInt()
        joined = table.concat({tostring(r[1]), r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12]}, ",")
    )");
    EXPECT_EQ(Global("joined"), "true,255,-2,65535,20013,-5,4000000000,-7,9,0.5,1.25,héllo");
    EXPECT_EQ(Global("fixed"), "true");
    EXPECT_EQ(Global("nofixed"), "true");
    EXPECT_EQ(Global("raw"), "true");
    EXPECT_EQ(Global("arrays"), "1,-1,3,97,98");
    // Everything written has been read by then, and an int read past the end gives 0 instead of an
    // error.
    EXPECT_EQ(Global("past"), "0");
    // Both were taken before the position was set back: writing leaves it at the end.
    EXPECT_EQ(Global("len"), Global("pos"));
}

TEST_F(NetScriptApi, ContentAndCountedBytesOverGivenBytes) {
    // The first four bytes are the count 3, low byte first, followed by "abc". The last byte, 7,
    // reads as true because it isn't zero.
    Put("src", ByteBuffer(std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c', 7}));
    Lua(R"(
        counted = src:ReadCountedBytes()
        flag = src:ReadBool()
        whole = #src:ToBytes()
    )");
    EXPECT_EQ(Global("counted"), "abc");
    EXPECT_EQ(Global("flag"), "true");
    // ToBytes returns all 8 bytes, although the position is already at the end.
    EXPECT_EQ(Global("whole"), "8");
}

// A buffer made over bytes starts reading at its beginning: the four bytes of 258 come back first,
// then the appended 7. Without an argument the buffer is empty.
TEST_F(NetScriptApi, GameUtilsMakesEmptyAndReadingBuffers) {
    Lua(R"(
        local w = GameUtils.NewByteBuffer()
        w:WriteInt(258)
        local r = GameUtils.NewByteBuffer(w:ToBytes() .. "\7")
        back = r:ReadInt() .. "," .. r:ReadByte() .. "," .. GameUtils.NewByteBuffer().Length
    )");
    EXPECT_EQ(Global("back"), "258,7,0");
}

TEST_F(NetScriptApi, GenericWriteByKeyword) {
    Put("buf", ByteBuffer{});
    // The writes give 2 bytes for the word, 1 for the bool, 4 + 2 for the counted string and 4 for
    // the int, where nil counts as 0: 13 in all. The unknown keyword "nope" adds nothing and is
    // only logged.
    Lua(R"(
        buf:Write(258, "word")
        buf:Write(true, "bool")
        buf:Write("ab", "string")
        buf:Write(nil, "int")
        buf:Write(1, "nope")
        bytes = buf:ToBytes() == "\2\1\1\2\0\0\0ab\0\0\0\0"
    )");
    EXPECT_EQ(Global("bytes"), "true");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Write with error:nope"));

    // Unlike nil for an int, nil for a string raises, and so does 300 for a byte. pcall takes the
    // method as a plain function, so buf is passed explicitly.
    Lua(R"(
        local ok1, e1 = pcall(buf.Write, buf, nil, "string")
        local ok2, e2 = pcall(buf.Write, buf, 300, "byte")
        errors = tostring(ok1) .. tostring(ok2) .. "|" .. e1 .. "|" .. e2
        afterErrors = buf.Length
    )");
    EXPECT_EQ(Global("errors"), "falsefalse|ByteBuffer:Write: Failed to write 'string': no text given|"
                                "ByteBuffer:Write: Failed to write 'byte': value out of range");
    // Still the 13 bytes from before: a write that raises leaves nothing behind.
    EXPECT_EQ(Global("afterErrors"), "13");
}

} // namespace
