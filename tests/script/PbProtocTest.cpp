// pb against protoc as the reference peer: what protoc encodes, pb decodes to the expected table; what pb
// encodes, protoc reads back (byte for byte where the wire order is fixed).
#include "PbFixture.h"

namespace lumbera::script::test {
namespace {

using ::testing::HasSubstr;

// One of every field kind except maps, whose entries have no fixed wire order.
constexpr const char* kAllKindsText = R"(
i32: -42 i64: -9007199254740993 u32: 4000000000 u64: 18446744073709551615 s32: -7
s64: -9223372036854775808 f32: 4294967295 f64: 9007199254740992 sf32: -2147483648
sf64: 9223372036854775807 fl: 1.5 db: -0.125 flag: true text: "h\303\251llo" blob: "\000\377"
color: BLUE item { id: 5 name: "sword" count: 3 } items { id: 1 } items { id: 2 name: "b" }
nums: [1, -2, 3] tags: ["x", "y"] note: "hi" maybe: 0 settings { seat: 3 } colors: [RED, BLUE]
wide: [-1, 9007199254740993]
)";

// The same message as a Lua table, as pb.decode gives it.
constexpr const char* kAllKindsLua = R"(want = {
  i32 = -42, i64 = "-9007199254740993", u32 = 4000000000, u64 = "18446744073709551615", s32 = -7,
  s64 = "-9223372036854775808", f32 = 4294967295, f64 = 9007199254740992, sf32 = -2147483648,
  sf64 = "9223372036854775807", fl = 1.5, db = -0.125, flag = true, text = "h\195\169llo", blob = "\0\255",
  color = "BLUE", item = {id = 5, name = "sword", count = 3}, items = {{id = 1}, {id = 2, name = "b"}},
  nums = {1, -2, 3}, tags = {"x", "y"}, note = "hi", maybe = 0, settings = {seat = 3}, colors = {"RED", "BLUE"},
  wide = {-1, "9007199254740993"},
})";

constexpr const char* kMapsText = R"(
scores { key: "ann" value: 10 } scores { key: "bob" value: -1 }
by_id { key: 12345678901234 value { id: 9 } } by_id { key: 9007199254740993 value { name: "far" } }
)";

constexpr const char* kMapsLua = R"(want = {
  scores = {ann = 10, bob = -1},
  by_id = {[12345678901234] = {id = 9}, ["9007199254740993"] = {name = "far"}},
})";

class PbProtocTest : public PbFixture {};

TEST_F(PbProtocTest, DecodesWhatProtocEncodes) {
    const struct {
        const char* text;
        const char* lua;
    } cases[] = {{kAllKindsText, kAllKindsLua}, {kMapsText, kMapsLua}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetBytes("wire", ProtocEncode("game.AllKinds", c.text));
        state->RunString(c.lua, "=want");
        EXPECT_EQ(Eval("local got, err = pb.decode('game.AllKinds', wire); result = err or subset(want, got) or 'ok'"),
                  ScriptValue(std::string("ok")));
    }
}

TEST_F(PbProtocTest, EncodesTheBytesProtocEncodes) {
    const struct {
        const char* type;
        const char* text;
        const char* lua;
    } cases[] = {
        {"game.AllKinds", kAllKindsText, kAllKindsLua},
        // proto3 zero values are not sent; proto2 fields set to their default are.
        {"game.AllKinds", "", "want = {i32 = 0, text = '', flag = false, color = 'COLOR_NONE', nums = {}}"},
        {"game.Settings", "level: 7 title: \"hello\" seat: 0", "want = {level = 7, title = 'hello', seat = 0}"},
        // Enums by number and by name; 64-bit values as numbers.
        {"game.AllKinds", "color: GREEN colors: [BLUE, RED] i64: 5 u64: 9007199254740992",
         "want = {color = 2, colors = {-3, 'RED'}, i64 = 5, u64 = 2^53}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lua);
        state->RunString(c.lua, "=want");
        state->RunString(std::string("wire = pb.encode('") + c.type + "', want)", "=encode");
        EXPECT_EQ(Bytes("wire"), ProtocEncode(c.type, c.text));
    }
}

TEST_F(PbProtocTest, ProtocDecodesEncodedMaps) {
    state->RunString(kMapsLua, "=want");
    state->RunString("wire = pb.encode('game.AllKinds', want)", "=encode");
    const std::string text = ProtocDecode("game.AllKinds", Bytes("wire"));
    EXPECT_THAT(text, HasSubstr("scores {\n  key: \"ann\"\n  value: 10\n}"));
    EXPECT_THAT(text, HasSubstr("scores {\n  key: \"bob\"\n  value: -1\n}"));
    EXPECT_THAT(text, HasSubstr("by_id {\n  key: 12345678901234\n  value {\n    id: 9\n  }\n}"));
    EXPECT_THAT(text, HasSubstr("by_id {\n  key: 9007199254740993\n  value {\n    name: \"far\"\n  }\n}"));
}

} // namespace
} // namespace lumbera::script::test
