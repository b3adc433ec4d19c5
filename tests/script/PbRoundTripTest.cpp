// pb on its own: round trips, 64-bit values, defaults and presence, enums, type lookup, loading and clearing.
#include "PbFixture.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

namespace lumbera::script::test {
namespace {

// Runs short Lua chunks that encode, decode, look up or load protobuf types through pb, and
// compares what they leave in the global `result` with an expected value. Run hands each chunk to
// the fixture's Eval and returns that value to C++. The game.* types are already loaded when a
// test starts, which is why the encoding tests never load them. The tests of loading and clearing
// change that set of types, so they load it again from SetPath() before relying on it.
class PbRoundTripTest : public PbFixture {
protected:
    ScriptValue Run(const std::string& code) { return Eval(code); }
};

// Chunks give 'ok' on success and otherwise a text that says what went wrong, so a failed
// comparison against this prints the reason instead of a bare false.
const ScriptValue kOk = std::string("ok");

TEST_F(PbRoundTripTest, MessagesSurviveARoundTrip) {
    // Doubled backslashes leave the escapes for Lua to read: the blob is 3 bytes repeated 100
    // times, and its length of 300 needs a two-byte varint. The by_id key -9223372036854775808 is
    // written as a string because decoding returns integers beyond 2^53 that way. The zeros under
    // settings must really be sent, since an absent level would read as 7 and an absent title as
    // 'hello'.
    const char* tables[] = {
        "{i32 = 1, items = {{id = 1, name = 'a'}, {id = 2, count = -5}}, scores = {x = 1, y = 2}}",
        "{by_id = {[1] = {name = 'one'}, ['-9223372036854775808'] = {id = 4}}, colors = {'GREEN', 'BLUE'}}",
        "{extra = {id = 3}, blob = string.rep('\\0\\1\\255', 100), text = ''}",
        "{settings = {seat = 1, level = 0, title = '', mode = 'EASY', rate = 0}}",
        "{settings = {seat = 1, title = '\\255\\0'}}", // proto2 strings carry any bytes
        "{maybe = 0, flag = false, db = 1e300, fl = -0.5}",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        // Encoding names the type without a leading dot and decoding with one, so both spellings
        // must find it. The comparison goes one way, from want to got, because a decoded message
        // also answers for fields that were never set. A decode error comes first in the `or`
        // chain and becomes the result.
        EXPECT_EQ(Run(std::string("local want = ") + table +
                      "; local got, err = pb.decode('.game.AllKinds', pb.encode('game.AllKinds', want));"
                      "result = err or subset(want, got) or 'ok'"),
                  kOk);
    }
}

// Lua numbers here are doubles, exact for integers only up to 2^53: 9007199254740993 (2^53 + 1)
// would round to 9007199254740992. Larger magnitudes therefore come back as decimal strings,
// smaller ones as numbers even when given as text, so '42' returns 42. 2^63 is an exact double and
// is accepted as a number, but returns as a string. 1e300 is beyond the range of a float and
// becomes infinity.
TEST_F(PbRoundTripTest, NumbersSurviveAtTheirLimits) {
    const struct {
        const char* field;
        const char* input;    // Lua expression
        const char* expected; // Lua expression of the decoded value
    } cases[] = {
        {"i64", "2^53", "2^53"},
        {"i64", "-2^53", "-2^53"},
        {"i64", "'9007199254740993'", "'9007199254740993'"},
        {"i64", "'-9007199254740993'", "'-9007199254740993'"},
        {"i64", "'9223372036854775807'", "'9223372036854775807'"},
        {"i64", "'-9223372036854775808'", "'-9223372036854775808'"},
        {"i64", "'42'", "42"},
        {"u64", "'18446744073709551615'", "'18446744073709551615'"},
        {"u64", "2^63", "'9223372036854775808'"},
        {"s64", "'-9223372036854775808'", "'-9223372036854775808'"},
        {"f64", "'18446744073709551615'", "'18446744073709551615'"},
        {"sf64", "'-9007199254740993'", "'-9007199254740993'"},
        {"u32", "4294967295", "4294967295"},
        {"sf32", "-2147483648", "-2147483648"},
        {"fl", "1e300", "math.huge"},
        {"fl", "-1e300", "-math.huge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.input);
        // Lua never treats a number and a string as equal, so this checks the returned type along
        // with the value. On a mismatch the result names both, for example "string 42".
        EXPECT_EQ(Run(std::string("local got = pb.decode('game.AllKinds', pb.encode('game.AllKinds', {") + c.field +
                      " = " + c.input + "}))." + c.field + "; local want = " + c.expected +
                      "; result = got == want and 'ok' or (type(got) .. ' ' .. tostring(got))"),
                  kOk);
    }
}

TEST_F(PbRoundTripTest, AbsentFieldsReadAsDefaults) {
    // Empty input is a valid message with no field set, so each value read from it is a default.
    const char* checks[] = {
        // proto3: zero values; sub-messages and oneof members absent; repeated fields and maps empty.
        ("local m = pb.decode('game.AllKinds', '')\n"
         "result = m.i32 == 0 and m.i64 == 0 and m.text == '' and m.blob == '' and m.flag == false and"
         " m.color == 'COLOR_NONE' and m.maybe == 0 and m.item == nil and m.note == nil and m.extra == nil and"
         " #m.items == 0 and next(m.scores) == nil and next(m.by_id) == nil"),
        // proto2: the declared defaults.
        ("local m = pb.decode('game.Settings', '')\n"
         "result = m.level == 7 and m.title == 'hello' and m.mode == 'HARD' and m.rate == 0.25 and"
         " m.big == '-9007199254740993' and m.seat == 0"),
        // A set oneof member shows; the other does not.
        ("local m = pb.decode('game.AllKinds', pb.encode('game.AllKinds', {extra = {}}))\n"
         "result = m.note == nil and type(m.extra) == 'table' and m.extra.id == 0"),
        // proto3 zero values are not sent at all.
        ("result = pb.encode('game.AllKinds', {i32 = 0, text = '', color = 'COLOR_NONE', item = nil}) == ''"),
    };
    for (const char* check : checks) {
        SCOPED_TRACE(check);
        // These chunks yield a plain boolean, so only the trace above tells which check failed.
        EXPECT_EQ(Run(check), ScriptValue(true));
    }
}

TEST_F(PbRoundTripTest, EnumsAndTypesAreLookedUp) {
    // pb.enum goes both ways, from name to number and from number to name, and std::monostate
    // stands for the nil that an unknown name, number or type gives. 2^40 guards against cutting
    // the number to 32 bits: its low 32 bits are 0, which would wrongly find COLOR_NONE. pb.type
    // returns two values, the full name with its leading dot and the kind, which table.concat
    // joins for one comparison.
    const struct {
        const char* code;
        ScriptValue expected;
    } cases[] = {
        {"result = pb.enum('game.Color', 'BLUE')", -3.0},
        {"result = pb.enum('.game.Color', -3)", std::string("BLUE")},
        {"result = pb.enum('game.Settings.Mode', 2)", std::string("HARD")},
        {"result = pb.enum('game.Color', 'PURPLE')", std::monostate{}},
        {"result = pb.enum('game.Color', 7)", std::monostate{}},
        {"result = pb.enum('game.Color', 2^40)", std::monostate{}},
        {"result = pb.enum('game.Nope', 1)", std::monostate{}},
        {"result = table.concat({pb.type('game.Item')}, ' ')", std::string(".game.Item message")},
        {"result = table.concat({pb.type('.game.Color')}, ' ')", std::string(".game.Color enum")},
        {"result = pb.type('game.Nope')", std::monostate{}},
        // An open enum carries numbers it does not declare.
        {"result = pb.decode('game.AllKinds', pb.encode('game.AllKinds', {color = 99})).color", 99.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(c.code), c.expected);
    }
}

// A serialized FileDescriptorSet of the given files, each in text format.
std::string DescriptorSet(std::initializer_list<const char*> files) {
    google::protobuf::FileDescriptorSet set;
    for (const char* text : files) {
        // add_file() appends an entry that the set owns, so the files keep the order of the list,
        // which the loading cases depend on. A text that does not parse fails the test but does
        // not stop the helper.
        EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, set.add_file())) << text;
    }
    return set.SerializeAsString();
}

// Imports a.proto: loaded alone its import is missing, and together with kFileAWithB it closes a
// cycle.
constexpr const char* kFileB = R"(name: "b.proto" package: "t" dependency: "a.proto" message_type { name: "B" })";
// Parses as a descriptor but cannot be built, because no file declares .t.Missing.
constexpr const char* kFileABroken = R"(name: "a.proto" package: "t" message_type { name: "A"
  field { name: "x" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".t.Missing" } })";
// Has the same file name as kFileB but no import, so it loads by itself.
constexpr const char* kFileBAlone = R"(name: "b.proto" package: "t" message_type { name: "B" })";
constexpr const char* kFileAWithB = R"(name: "a.proto" package: "t" dependency: "b.proto" message_type { name: "A"
  field { name: "b" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".t.B" } })";
// Takes the file name of the loaded game.proto with other contents, which must be refused rather
// than replace game.Item.
constexpr const char* kGameChanged = R"(name: "game.proto" package: "game" message_type { name: "Other" })";

TEST_F(PbRoundTripTest, LoadingIsAllOrNothing) {
    // In the failing sets with kFileBAlone, that valid file comes first, so a loader that kept
    // files as it went would leave t.B behind. The searches pass `1, true` to find, which turns
    // patterns off so that dots and quotes match literally.
    const struct {
        std::string set;
        const char* result; // Lua expression over ok, err
    } cases[] = {
        // Imports may come after the files that use them.
        {DescriptorSet({kFileAWithB, kFileBAlone}), "ok and pb.type('t.A') and pb.type('t.B') and 'ok'"},
        {DescriptorSet({kFileBAlone, kFileABroken}),
         "not ok and err:find(\"cannot load 'a.proto'\", 1, true) and not pb.type('t.B') and 'ok'"},
        {DescriptorSet({kFileB}), "not ok and err:find(\"import 'a.proto' is neither\", 1, true) and 'ok'"},
        {DescriptorSet({kFileAWithB, kFileB}), "not ok and err:find('cycle', 1, true) and 'ok'"},
        {DescriptorSet({kFileBAlone, kGameChanged}), "not ok and err:find(\"'game.proto': a different file\", 1, true) "
                                                     "and pb.type('game.Item') and not pb.type('t.B') and 'ok'"},
        {"not a descriptor set", "not ok and err:find('FileDescriptorSet', 1, true) and 'ok'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Passed as a global because serialized bytes may include zeros and quotes that would not
        // survive being pasted into the chunk's source.
        SetBytes("set", c.set);
        // Clearing first removes the t types an earlier case loaded, and reloading gives the
        // game.proto that the conflict case needs.
        EXPECT_EQ(Run("pb.clear(); assert(pb.loadfile('" + SetPath() +
                      "')); local ok, err = pb.load(set); result = " + std::string(c.result) + " or tostring(err)"),
                  kOk);
    }
}

TEST_F(PbRoundTripTest, ReloadClearAndSeparateStates) {
    const std::string path = SetPath();
    // Loads the same file over the types already present, which must succeed because its contents
    // are the same.
    EXPECT_EQ(Run("result = pb.loadfile('" + path + "') and pb.type('game.Item') and 'ok'"), kOk);
    EXPECT_EQ(Run("local ok, err = pb.loadfile('" + Dir("missing.pb") + "'); result = not ok and err"),
              ScriptValue("cannot load '" + Dir("missing.pb") + "': cannot open the file"));
    // With the types gone, decode returns nil and a message instead of raising an error, so the
    // chunk can pass the text on.
    EXPECT_EQ(
        Run("pb.clear(); local t, err = pb.decode('game.Item', ''); result = pb.type('game.Item') == nil and err"),
        ScriptValue(std::string("pb.decode: unknown message type 'game.Item'")));
    // Byte 8 is the tag 1 << 3 | 0, field 1 as a varint, and byte 5 is its value, so id reads as
    // 5.
    EXPECT_EQ(Run("result = pb.loadfile('" + path + "') and pb.decode('game.Item', '\\8\\5').id"), ScriptValue(5.0));

    // Another state has its own types.
    ScriptState other(engine, Registry().NextGeneration(), Registry().BasePaths());
    // The first state has just loaded game.Item again, so a nil here shows that types are not
    // shared through the engine.
    other.Start();
    other.RunString("result = require('pb').type('game.Item') == nil", "=other");
    EXPECT_EQ(Global(other, "result"), ScriptValue(true));
}

} // namespace
} // namespace lumbera::script::test
