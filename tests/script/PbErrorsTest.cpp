// Bad input to pb: encode raises an error that names the field, decode answers nil and a message.
#include "PbFixture.h"

namespace lumbera::script::test {
namespace {

using ::testing::HasSubstr;

// Gives pb input that it must refuse and checks the text of the complaint. Two tests walk a table
// of cases, building a Lua chunk from the type name and a Lua expression and reading its result
// back through Eval. Encode raises, so its chunk uses pcall, while decode returns nil and a
// message. In both, a call that succeeds yields a fixed word instead, which then fails the text
// match. The last test is the counterpart: fields the type does not know are no error.
class PbErrorsTest : public PbFixture {};

// Range cases sit just outside the limit: 2^31 is one above the largest i32, and
// '9223372036854775808' is 2^63, one above the largest i64. The path in a message uses dots for
// nested messages and brackets for array positions, counted from 1, and for map keys:
// items[2].name is the name of the second item. The last case is a table that contains itself,
// which only the depth limit can end.
TEST_F(PbErrorsTest, EncodeNamesTheBadField) {
    // The error column is matched as a substring, so most rows give just the part from the field
    // name on. Backslashes are doubled to reach Lua as escapes: 'a\\255' becomes the letter a and
    // byte 255, which never occurs in UTF-8.
    const struct {
        const char* type;
        const char* table;
        const char* error;
    } cases[] = {
        {"game.Nope", "{}", "pb.encode unknown message type 'game.Nope'"},
        {"game.Item", "5", "pb.encode game.Item: expected a table, got number"},
        {"game.AllKinds", "{i32 = 'x'}", "field 'i32': expected number, got string"},
        {"game.AllKinds", "{i32 = 1.5}", "field 'i32': expected a whole number, got 1.5"},
        {"game.AllKinds", "{i32 = 2^31}", "field 'i32': number 2147483648 is out of range"},
        {"game.AllKinds", "{u32 = -1}", "field 'u32': number -1 is out of range"},
        {"game.AllKinds", "{u64 = 2^64}", "field 'u64': number 18446744073709551616 is out of range"},
        {"game.AllKinds", "{i64 = '12x'}", "field 'i64': '12x' is not a decimal integer"},
        {"game.AllKinds", "{i64 = ''}", "field 'i64': '' is not a decimal integer"},
        {"game.AllKinds", "{u64 = '-1'}", "field 'u64': '-1' is not a decimal integer"},
        {"game.AllKinds", "{i64 = '9223372036854775808'}", "field 'i64': '9223372036854775808' is out of range"},
        {"game.AllKinds", "{i64 = true}", "field 'i64': expected number or decimal string, got boolean"},
        {"game.AllKinds", "{flag = 1}", "field 'flag': expected boolean, got number"},
        {"game.AllKinds", "{text = 5}", "field 'text': expected string, got number"},
        {"game.AllKinds", "{text = 'a\\255'}", "field 'text': string is not valid UTF-8"},
        {"game.AllKinds", "{color = 'PURPLE'}", "field 'color': 'PURPLE' is not a value of game.Color"},
        {"game.AllKinds", "{settings = {mode = 3}}", "field 'settings.mode': 3 is not a value of game.Settings.Mode"},
        {"game.AllKinds", "{item = 5}", "field 'item': expected table (message), got number"},
        {"game.AllKinds", "{items = {{id = 1}, {name = true}}}", "field 'items[2].name': expected string, got boolean"},
        {"game.AllKinds", "{nums = '1,2'}", "field 'nums': expected table (array), got string"},
        {"game.AllKinds", "{scores = {ann = 'x'}}", "field 'scores[ann]': expected number, got string"},
        {"game.AllKinds", "{scores = {[1] = 2}}", "field 'scores[1]': expected string, got number"},
        {"game.AllKinds", "{by_id = {[1] = 2}}", "field 'by_id[1]': expected table (message), got number"},
        {"game.AllKinds", "{note = 'a', extra = {}}", "field 'extra': oneof 'choice' already has 'note' set"},
        {"game.Node", "(function() local t = {}; t.child = t; return t end)()", "nested deeper than 100 messages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const ScriptValue err = Eval(std::string("local ok, err = pcall(pb.encode, '") + c.type + "', " + c.table +
                                     "); result = not ok and err or 'no error'");
        // ASSERT, not EXPECT, because std::get on the next line throws if the variant holds
        // something other than a string.
        ASSERT_TRUE(std::holds_alternative<std::string>(err));
        EXPECT_THAT(std::get<std::string>(err), HasSubstr(c.error));
    }
    // The state is still usable afterwards.
    EXPECT_EQ(Eval("result = pb.decode('game.Item', pb.encode('game.Item', {id = 3})).id"), ScriptValue(3.0));
}

TEST_F(PbErrorsTest, DecodeAnswersNilAndAMessage) {
    // Lua's escapes are decimal, and a tag byte is the field number times 8 plus the wire type. So
    // 18 is field 2 with type 2 (length-delimited), and in '\\18\\5ab' a length of 5 is followed
    // by two bytes. The nesting case wraps 200 layers from the inside out, each with tag 10 (field
    // 1, type 2) and a length. Layer 64 makes 128 bytes, so from layer 65 on the length needs two
    // bytes, hence the varint helper.
    const struct {
        const char* type;
        const char* bytes; // Lua expression
        const char* error;
    } cases[] = {
        {"game.Nope", "''", "pb.decode: unknown message type 'game.Nope'"},
        {"game.Item", "{}", "pb.decode game.Item: expected a string of bytes, got table"},
        {"game.Item", "'\\255'", "pb.decode game.Item: malformed or truncated wire data (1 bytes)"},
        {"game.Item", "'\\8'", "malformed or truncated"},          // tag without its value
        {"game.Item", "'\\18\\5ab'", "malformed or truncated"},    // length beyond the end
        {"game.Item", "'\\15\\1'", "malformed or truncated"},      // wire type 7
        {"game.Item", "'\\18\\1\\255'", "malformed or truncated"}, // proto3 string that is not UTF-8
        {"game.Item", "'\\0'", "malformed or truncated"},          // field number 0
        // Nesting beyond the parser's limit.
        {"game.Node",
         "(function() local function varint(n) local s = '' while n >= 128 do s = s .. string.char(n % 128 + 128);"
         " n = math.floor(n / 128) end return s .. string.char(n) end local b = '' for i = 1, 200 do"
         " b = '\\10' .. varint(#b) .. b end return b end)()",
         "malformed or truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The message counts only if the first value is nil; a decoded table gives 'decoded'
        // whatever err holds.
        const ScriptValue err = Eval(std::string("local t, err = pb.decode('") + c.type + "', " + c.bytes +
                                     "); result = t == nil and err or 'decoded'");
        ASSERT_TRUE(std::holds_alternative<std::string>(err));
        EXPECT_THAT(std::get<std::string>(err), HasSubstr(c.error));
    }
}

// Bytes written as game.Item are read as game.ItemV1: id arrives, while name and count leave
// nothing in the table.
TEST_F(PbErrorsTest, UnknownFieldsAreSkipped) {
    EXPECT_EQ(Eval("local m = pb.decode('game.ItemV1', pb.encode('game.Item', {id = 4, name = 'x', count = 9}))"
                   " result = m.id == 4 and m.name == nil and m.count == nil"),
              ScriptValue(true));
}

} // namespace
} // namespace lumbera::script::test
