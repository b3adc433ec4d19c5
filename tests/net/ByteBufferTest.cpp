/*
 * Pins the byte layout and the limits of ByteBuffer by comparing its content with literal bytes.
 * The typed writers are checked against a table first; a second buffer built from written content
 * then reads values back, so a layout change shows in the table even where writer and reader still
 * agree with each other. Later tests cover reads past the end, oversized counts, a moved position,
 * and the keyword write, which converts a number, text, flag or absent value to the kind a word
 * names. Table cases start from a fresh buffer, except the refused keyword writes, which share one
 * to show that nothing gets appended.
 */
#include "net/ByteBuffer.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lumbera;

namespace {

using Bytes = std::vector<uint8_t>;

// One writer call on an empty buffer, so expected is both the whole content and the final
// position; name only labels a failure.
struct EncodingCase {
    const char* name;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
};

// Text carries a four-byte count of its UTF-8 bytes, so a single accented letter counts 2. Fixed
// text has no count and its width is in UTF-16 units: "ab" at width 4 takes 8 bytes, and a width
// of zero or less writes nothing. The emoji becomes D83D DE00, two of its three units, and the
// third is zero.
TEST(ByteBuffer, EveryKindIsLittleEndianWithoutPadding) {
    const std::vector<EncodingCase> cases = {
        {"bool true", [](ByteBuffer& b) { b.WriteBool(true); }, {1}},
        {"bool false", [](ByteBuffer& b) { b.WriteBool(false); }, {0}},
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
        {"short", [](ByteBuffer& b) { b.WriteShort(-2); }, {0xFE, 0xFF}},
        {"ushort", [](ByteBuffer& b) { b.WriteUShort(0x0102); }, {0x02, 0x01}},
        {"char", [](ByteBuffer& b) { b.WriteChar(u'\u4E2D'); }, {0x2D, 0x4E}},
        {"int", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint", [](ByteBuffer& b) { b.WriteUInt(0x01020304); }, {4, 3, 2, 1}},
        {"long", [](ByteBuffer& b) { b.WriteLong(-1); }, Bytes(8, 0xFF)},
        {"ulong", [](ByteBuffer& b) { b.WriteULong(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"double", [](ByteBuffer& b) { b.WriteDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {"text", [](ByteBuffer& b) { b.WriteString("ab"); }, {2, 0, 0, 0, 0x61, 0x62}},
        {"text utf-8", [](ByteBuffer& b) { b.WriteString("\xC3\xA9"); }, {2, 0, 0, 0, 0xC3, 0xA9}},
        {"fixed text padded", [](ByteBuffer& b) { b.WriteFixedString("ab", 4); }, {0x61, 0, 0x62, 0, 0, 0, 0, 0}},
        {"fixed text cut", [](ByteBuffer& b) { b.WriteFixedString("abc", 2); }, {0x61, 0, 0x62, 0}},
        {"fixed text empty", [](ByteBuffer& b) { b.WriteFixedString("", 2); }, {0, 0, 0, 0}},
        {"fixed text width 0", [](ByteBuffer& b) { b.WriteFixedString("ab", 0); }, {}},
        {"fixed text width -3", [](ByteBuffer& b) { b.WriteFixedString("ab", -3); }, {}},
        {"fixed text surrogate pair counts two units",
         [](ByteBuffer& b) { b.WriteFixedString("\xF0\x9F\x98\x80", 3); },
         {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {"raw bytes",
         [](ByteBuffer& b) {
             // Raw bytes go out without a count, so a reader has to know the length itself.
             b.WriteBytes(Bytes{9, 8});
         },
         {9, 8}},
        {"ints",
         [](ByteBuffer& b) {
             // Arrays have no count either: two ints give exactly eight bytes.
             b.WriteInts(std::vector<int32_t>{1, -1});
         },
         {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"longs", [](ByteBuffer& b) { b.WriteLongs(std::vector<int64_t>{2}); }, {2, 0, 0, 0, 0, 0, 0, 0}},
        {"chars", [](ByteBuffer& b) { b.WriteChars(std::u16string_view(u"ab")); }, {0x61, 0, 0x62, 0}},
    };
    for (const EncodingCase& c : cases) {
        ByteBuffer b;
        c.write(b);
        EXPECT_EQ(b.Content(), c.expected) << c.name;
        // A zero-width fixed text must leave the position at 0, just as it leaves the content
        // empty.
        EXPECT_EQ(b.Position(), c.expected.size()) << c.name;
    }
}

// The stream holds no type marks, so the reads must follow the writes in kind and order. Values
// sit where a wrong width or sign would show: 4000000000 is above the int32 maximum, and 1e300
// does not fit a float.
TEST(ByteBuffer, ReadsWhatWasWritten) {
    ByteBuffer w;
    w.WriteBool(true);
    w.WriteShort(-300);
    w.WriteChar(u'\u4E2D');
    w.WriteUInt(4000000000u);
    w.WriteLong(std::numeric_limits<int64_t>::min());
    w.WriteULong(std::numeric_limits<uint64_t>::max());
    w.WriteFloat(0.5f);
    w.WriteDouble(1e300);
    w.WriteString("h\xC3\xA9llo");
    w.WriteFixedString("ab", 3);
    // w stands at the end of what it wrote; the new buffer reads from the first byte.
    ByteBuffer r(w.Content());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadShort(), -300);
    EXPECT_EQ(r.ReadChar(), u'\u4E2D');
    EXPECT_EQ(r.ReadUInt(), 4000000000u);
    EXPECT_EQ(r.ReadLong(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(r.ReadULong(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(r.ReadFloat(), 0.5f);
    EXPECT_EQ(r.ReadDouble(), 1e300);
    EXPECT_EQ(r.ReadString(), "h\xC3\xA9llo");
    // Zero units are kept.
    EXPECT_EQ(r.ReadFixedString(3), std::string("ab\0", 3));
    // Catches a last read that returns the right text but consumes too few or too many bytes.
    EXPECT_EQ(r.Position(), w.Length());
}

// The writer produces only 0 and 1, but the reader takes another non-zero byte, here 7, as true.
TEST(ByteBuffer, NonZeroFlagByteReadsTrue) {
    ByteBuffer r(Bytes{7, 0});
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
}

TEST(ByteBuffer, ReadsPastTheEndAreZeroFilled) {
    ByteBuffer r(Bytes{0x05, 0x00, 0x07});
    EXPECT_EQ(r.ReadUShort(), 5);
    EXPECT_EQ(r.ReadUInt(), 7u); // one byte left, three zero
    EXPECT_EQ(r.ReadBytes(3), Bytes(3, 0));
    EXPECT_EQ(r.ReadLong(), 0);
    // The missing count itself reads as four zero bytes, that is 0, hence an empty text and no
    // error.
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.ReadBytes(0).empty());
    EXPECT_TRUE(r.ReadBytes(-1).empty());
    EXPECT_EQ(r.Length(), 3u); // reading never grows the stream

    // The count promises 4 bytes and 2 are there: the result keeps the promised length, with zeros
    // for the rest.
    ByteBuffer truncated(Bytes{4, 0, 0, 0, 'a', 'b'});
    EXPECT_EQ(truncated.ReadCountedBytes(), (Bytes{'a', 'b', 0, 0}));
}

// The first four bytes are the count 2147483647, with one byte behind it. Zero-filling as for a
// short frame would mean a buffer of about 2 GB, so the read throws instead.
TEST(ByteBuffer, CountFarPastTheEndIsRefusedNotAllocated) {
    ByteBuffer r(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    try {
        r.ReadCountedBytes();
        FAIL() << "no error";
    } catch (const std::length_error& e) {
        EXPECT_NE(std::string(e.what()).find("count 2147483647"), std::string::npos) << e.what();
    }
}

TEST(ByteBuffer, ContentIsEverythingWrittenWhateverThePosition) {
    ByteBuffer b;
    b.WriteInt(1);
    b.WriteInt(2);
    // Writing after moving back overwrites in place: only the first byte changes from 1 to 9, and
    // the length stays 8.
    b.SetPosition(0);
    b.WriteByte(9);
    EXPECT_EQ(b.ToBytes(), (Bytes{9, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(b.Position(), 1u);
    b.SetPosition(10);
    b.WriteByte(1);
    EXPECT_EQ(b.Length(), 11u); // a gap reads as zeros
    EXPECT_THROW(b.SetPosition(ByteBuffer::kMaxLength + 1), std::out_of_range);
    // The limit itself is a valid position, but a byte written there would make the length
    // kMaxLength + 1.
    b.SetPosition(ByteBuffer::kMaxLength);
    EXPECT_THROW(b.WriteByte(1), std::length_error); // refused before allocating
    EXPECT_EQ(b.Length(), 11u);
}

// Serves both keyword tables; the refused cases leave expected empty because they check for an
// exception instead.
struct KeywordCase {
    const char* keyword;
    ByteBuffer::Value value;
    Bytes expected;
};

// The keyword decides the width, not the type of the value: 258.0 as "word" gives two bytes, and
// the text "-7" as "int" is parsed and gives four.
TEST(ByteBuffer, KeywordWriteConvertsToTheNamedKind) {
    Log log;
    const std::vector<KeywordCase> cases = {
        {"word", 258.0, {0x02, 0x01}},
        {"ushort", 258.0, {0x02, 0x01}},
        {"short", -2.0, {0xFE, 0xFF}},
        {"bool", 3.0, {1}},
        {"bool", std::string("false"), {0}},
        {"byte", true, {1}},
        {"char", 65.0, {65, 0}},
        {"int", std::string("-7"), {0xF9, 0xFF, 0xFF, 0xFF}},
        {"int", 2.5, {2, 0, 0, 0}}, // to the nearest, ties to even
        {"uint", 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"dword", 1.0, {1, 0, 0, 0}},
        {"long", -1.0, Bytes(8, 0xFF)},
        {"longlong", 1.0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"ulong", 1.0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"float", 1.0, {0, 0, 0x80, 0x3F}},
        {"double", -2.0, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"string", std::string("ab"), {2, 0, 0, 0, 0x61, 0x62}},
        {"string", 3.0, {1, 0, 0, 0, '3'}},
        // Absent values write the kind's zero.
        {"int", std::monostate{}, {0, 0, 0, 0}},
        {"bool", std::monostate{}, {0}},
        {"double", std::monostate{}, Bytes(8, 0)},
    };
    for (const KeywordCase& c : cases) {
        ByteBuffer b;
        b.Write(c.value, c.keyword, log);
        EXPECT_EQ(b.Content(), c.expected) << c.keyword;
    }
}

// A number written as "string" is the shortest text that reads back as the same number; whole numbers are
// written as before, in digits without a point below 1e17 and in exponent form above.
TEST(ByteBuffer, StringKeywordWritesTheShortestTextOfANumber) {
    Log log;
    const double inf = std::numeric_limits<double>::infinity();
    // The pairs sit on both sides of each change of form. 99999999999999984 is the last double
    // below 1e17 and still has plain digits, while 0.0001 becomes 1e-04, five characters against
    // six.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"},
        {-42.0, "-42"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {-7.25e-3, "-0.00725"},
        {0.0001, "1e-04"},
        {1e-5, "1e-05"},
        {1234567.5, "1234567.5"},
        {1e16, "10000000000000000"},
        {9007199254740992.0, "9007199254740992"},
        {99999999999999984.0, "99999999999999984"},
        {1e17, "1e+17"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {1e20, "1e+20"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& [number, text] : cases) {
        SCOPED_TRACE(text);
        ByteBuffer b;
        b.Write(number, "string", log);
        ByteBuffer reader(b.Content());
        const std::string written = reader.ReadString();
        EXPECT_EQ(written, text);
        // -0.0 compares equal to 0.0 here, so only the text comparison above notices a lost sign.
        if (std::isfinite(number)) {
            EXPECT_EQ(std::strtod(written.c_str(), nullptr), number);
        }
    }
}

// Failure takes two routes: an unknown keyword logs an error and returns, while a known keyword
// with a value it cannot hold throws. Neither may leave bytes behind.
TEST(ByteBuffer, KeywordWriteErrors) {
    Log log;
    LogCapture capture(log);
    ByteBuffer b;
    b.Write(1.0, "int16", log);
    EXPECT_EQ(b.Length(), 0u);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].text, "Write with error:int16");
    EXPECT_EQ(capture.Entries()[0].level, LogLevel::Error);

    // An absent value is zero for "int", "bool" and "double" but has no text form, so "string"
    // refuses it. 256 is one above a byte's range and -1 one below a ushort's.
    const std::vector<KeywordCase> refused = {
        {"string", std::monostate{}, {}},
        {"byte", 256.0, {}},
        {"ushort", -1.0, {}},
        {"int", std::string("seven"), {}},
        {"bool", std::string("maybe"), {}},
        {"long", std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const KeywordCase& c : refused) {
        EXPECT_THROW(b.Write(c.value, c.keyword, log), std::invalid_argument) << c.keyword;
        // The buffer is shared by the loop, so conversion has to finish before the first byte is
        // written, or the length would stay above 0 for later cases too.
        EXPECT_EQ(b.Length(), 0u) << c.keyword;
    }
}

} // namespace
