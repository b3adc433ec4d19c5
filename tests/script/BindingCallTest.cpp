// Calls through the binding layer: overload choice, out parameters, lists and bytes, errors and exceptions.
#include "BindingTestFixture.h"

#include <charconv>
#include <stdexcept>
#include <tuple>

namespace lumbera::script::test {
namespace {

// A small class and a set of free functions, one for each kind of signature or failure, are bound
// to Lua and called from script snippets. RegisterCalc attaches them as methods, statics, fields
// and properties; the fixture opens a state with that registration and publishes its own Calc as
// the global c. Tests evaluate snippets and compare the result or the full error text. Script and
// C++ work on the same object, so its total carries over between calls within a test.
class Calc : public Object {
    LUMBERA_TYPE(Calc, Object)
public:
    explicit Calc(Engine& engine) : Object(engine) {}
    // Returns the new total, not the amount added, so adding 2 and then 3 to a fresh object gives
    // 2 and 5.
    int Add(int n) { return total += n; }
    int total = 0;
};

// Each Pick function returns its own parameter types as text, so the result tells which overload
// ran. The leading Calc& is the object before the colon and does not count as an argument.
std::string PickNone(Calc&) { return "none"; }
std::string PickInt(Calc&, int) { return "int"; }
std::string PickNumber(Calc&, double) { return "number"; }
std::string PickString(Calc&, std::string_view) { return "string"; }
std::string PickCalc(Calc&, const Calc&) { return "Calc"; }
std::string PickTwo(Calc&, int, int) { return "int,int"; }
std::string PickFlag(Calc&, std::string_view, bool) { return "string,boolean"; }

// The whole text must be a number: "12x" stores 12 but returns false. When no digits are found,
// from_chars leaves out untouched, so the 0 that the test sees for "x1" is the value the binding
// passed in.
bool TryParse(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
// An empty list throws before either output is written, since there is no first value to start
// from.
void MinMax(const std::vector<double>& values, double& lo, double& hi) {
    if (values.empty()) throw std::invalid_argument("no values");
    lo = hi = values[0];
    for (double v : values) lo = std::min(lo, v), hi = std::max(hi, v);
}
// Division truncates toward zero and the remainder takes the sign of a: -7 by 2 gives -3 and -1.
int Divide(Calc&, int a, int b, int& remainder) {
    if (b == 0) throw std::domain_error("division by zero");
    remainder = a % b;
    return a / b;
}
std::tuple<int, std::string> Pair() { return {7, "seven"}; }
int Sum(const std::vector<int>& values) {
    int s = 0;
    for (int v : values) s += v;
    return s;
}
std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> parts;
    // The loop ends at the last part, not at the last comma, so empty text gives one empty part
    // and "a," gives "a" and an empty one.
    for (size_t start = 0;;) {
        size_t comma = text.find(',', start);
        // After the last comma the length is computed from npos and is huge; substr cuts it to the
        // rest of the text.
        parts.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}
size_t ByteCount(const std::vector<uint8_t>& bytes) { return bytes.size(); }
std::vector<uint8_t> Bytes() { return {0, 1, 255}; }
// The range check belongs to the binding: 256 is refused before this function is called, not
// wrapped to 0.
uint8_t Small(uint8_t v) { return v; }
void Fail() { throw std::runtime_error("boom"); }
// An int is not a std::exception and carries no message, so the binding has to supply its own
// wording.
void FailOddly() { throw 42; }
// Messages that already name their member, as classes that also serve C++ callers write them.
void FailNamed() { throw std::runtime_error("Calc.FailNamed: the message names its member"); }
// The binding's own name for a method has a colon. This message uses a dot and must still be
// recognised as naming its member, so no second prefix is added.
int NamedWithDot(Calc&) { throw std::runtime_error("Calc.NamedWithDot: the method named with a dot"); }
// The message begins with a different member's name, so the prefix of the member actually called
// is still put in front.
void FailNamingAnother() { throw std::runtime_error("Calc.Fail: another member"); }
int Version() { return 3; }
int Total(const Calc& c) { return c.total; }

void RegisterCalc(lua_State* L) {
    // Functions given together to one Method form an overload set under that name. Methods and
    // properties take the Calc as their first parameter even when they are free functions; statics
    // take none.
    Class<Calc>(L, "Calc")
        .Method<&Calc::Add>("Add")
        .Method<&PickNone, &PickInt, &PickNumber, &PickString, &PickCalc, &PickTwo, &PickFlag>("Pick")
        .Method<&Divide>("Divide")
        .Property<&Total>("readOnly")
        .Field<&Calc::total>("total")
        .Static<&TryParse>("TryParse")
        .Static<&MinMax>("MinMax")
        .Static<&Pair>("Pair")
        .Static<&Sum>("Sum")
        .Static<&Split>("Split")
        .Static<&ByteCount>("ByteCount")
        .Static<&Bytes>("Bytes")
        .Static<&Small>("Small")
        .Static<&Fail>("Fail")
        .Static<&FailOddly>("FailOddly")
        .Static<&FailNamed>("FailNamed")
        .Method<&NamedWithDot>("NamedWithDot")
        .Static<&FailNamingAnother>("FailNamingAnother")
        .StaticProperty<&Version>("version");
}

class BindingCallTest : public BindingTest {
protected:
    void SetUp() override {
        Open(RegisterCalc);
        // The state must be open before the object can be published in it. The test framework
        // builds a new fixture for each test, so total starts at 0 every time.
        SetGlobal("c", &calc);
    }
    Calc calc{engine};
};

TEST_F(BindingCallTest, OverloadIsChosenByCountThenType) {
    // A whole number such as 3 would fit both the int and the double overload, and int wins; 2.5
    // fits only the double one.
    const std::pair<const char*, const char*> cases[] = {
        {"c:Pick()", "none"},
        {"c:Pick(3)", "int"},
        {"c:Pick(2.5)", "number"},
        {"c:Pick('x')", "string"},
        {"c:Pick(c)", "Calc"},
        {"c:Pick(1, 2)", "int,int"},
        {"c:Pick('a', true)", "string,boolean"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(Eval(call), expected) << call;
}

TEST_F(BindingCallTest, NoMatchingOverloadNamesTheArguments) {
    // Nothing is converted to make a call fit: a boolean is no number and a second string is no
    // integer. The message lists the types passed, using the class name for bound objects.
    const std::pair<const char*, const char*> cases[] = {
        {"c:Pick(true)", "test:1: Calc:Pick: no overload takes (boolean)"},
        {"c:Pick(1, 2, 3)", "test:1: Calc:Pick: no overload takes (number, number, number)"},
        {"c:Pick(1, 'a')", "test:1: Calc:Pick: no overload takes (number, string)"},
        {"c:Pick({})", "test:1: Calc:Pick: no overload takes (table)"},
        {"c:Pick(c, c)", "test:1: Calc:Pick: no overload takes (Calc, Calc)"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(ErrorOf(call), expected) << call;
}

TEST_F(BindingCallTest, OutParametersAndTuplesAreExtraResults) {
    // The caller does not pass out parameters; they follow the return value in declaration order.
    // A void function such as MinMax returns just its two outputs.
    Run(R"(
        local ok, v = Calc.TryParse("12")
        assert(ok == true and v == 12)
        ok, v = Calc.TryParse("x1")
        assert(ok == false and v == 0)
        assert(select('#', Calc.TryParse("1")) == 2)
        local lo, hi = Calc.MinMax({3, 1, 2})
        assert(lo == 1 and hi == 3 and select('#', Calc.MinMax({1})) == 2)
        local q, r = c:Divide(7, 2)
        assert(q == 3 and r == 1)
        local n, s = Calc.Pair()
        assert(n == 7 and s == "seven")
    )");
}

TEST_F(BindingCallTest, ListsAreTablesAndBytesAreStrings) {
    // Byte vectors become Lua strings, which may hold zero bytes: "a\0b\255" counts 4 bytes and
    // does not end at the zero.
    Run(R"(
        assert(Calc.Sum({1, 2, 3}) == 6 and Calc.Sum({}) == 0)
        local parts = Calc.Split("a,b,c")
        assert(#parts == 3 and parts[1] == "a" and parts[3] == "c")
        assert(Calc.ByteCount("a\0b\255") == 4)
        local b = Calc.Bytes()
        assert(#b == 3 and b:byte(1) == 0 and b:byte(2) == 1 and b:byte(3) == 255)
    )");
}

TEST_F(BindingCallTest, PropertiesAndStatics) {
    // The total field and the readOnly property both reach the same C++ member, so a write through
    // one shows in the other.
    Run(R"(
        c.total = 5
        assert(c:Add(2) == 7 and c.total == 7 and c.readOnly == 7)
        assert(Calc.version == 3)
    )");
    EXPECT_EQ(calc.total, 7);
}

TEST_F(BindingCallTest, BadCallsRaiseErrorsNamingMemberAndKind) {
    // Names are written with a colon for methods and with a dot for statics, fields and
    // properties. The prefix gives the chunk and the line of the call, hence test:3 after two line
    // breaks. Instance and static members are kept apart, so reaching one through the other is
    // reported as missing.
    const std::pair<const char*, const char*> cases[] = {
        {"c:Add(true)", "test:1: Calc:Add: argument 1 must be an integer, got boolean"},
        {"c:Add(2.5)", "test:1: Calc:Add: argument 1 must be an integer, got number 2.5"},
        {"c:Add()", "test:1: Calc:Add: argument 1 must be an integer, got no value"},
        {"c.Add(5)", "test:1: Calc:Add: self must be a Calc, got number 5 (call methods with ':')"},
        {"c.Add(io.stdout, 1)", "test:1: Calc:Add: self must be a Calc, got userdata"},
        {"c:Divide(1, 0)", "test:1: Calc:Divide: division by zero"},
        {"c:Nope()", "test:1: Calc has no member 'Nope'"},
        {"local x = c[1]", "test:1: Calc has no member [number]"},
        {"c.readOnly = 1", "test:1: Calc.readOnly is read-only"},
        {"c.Add = 1", "test:1: Calc:Add is a method and cannot be assigned"},
        {"c.nope = 1", "test:1: Calc has no property 'nope'"},
        {"c.total = 'x'", "test:1: Calc.total: value must be an integer, got string"},
        {"Calc.Nope()", "test:1: Calc has no static member 'Nope'"},
        {"Calc.Add(c, 1)", "test:1: Calc has no static member 'Add'"},
        {"c.TryParse('1')", "test:1: Calc has no member 'TryParse'"},
        {"Calc.version = 4", "test:1: Calc.version is read-only"},
        {"Calc.other = 4", "test:1: Calc has no static property 'other'"},
        {"Calc.Sum({1, 'x'})", "test:1: Calc.Sum: argument 1 item 2 must be an integer, got string"},
        {"Calc.Sum(3)", "test:1: Calc.Sum: argument 1 must be a table, got number 3"},
        {"Calc.Small(256)", "test:1: Calc.Small: argument 1 must be an integer from 0 to 255, got number 256"},
        {"Calc.MinMax({})", "test:1: Calc.MinMax: no values"},
        {"\n\nCalc.Fail()", "test:3: Calc.Fail: boom"},
        {"Calc.FailOddly()", "test:1: Calc.FailOddly: unknown C++ exception"},
        {"Calc.FailNamed()", "test:1: Calc.FailNamed: the message names its member"},
        {"c:NamedWithDot()", "test:1: Calc.NamedWithDot: the method named with a dot"},
        {"Calc.FailNamingAnother()", "test:1: Calc.FailNamingAnother: Calc.Fail: another member"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

TEST_F(BindingCallTest, ErrorsAreOrdinaryLuaErrors) {
    // When pcall calls the bound function directly there is no script line to report, so the
    // message has no position. The second call comes from a Lua function and gets one, which is
    // why it is searched and not compared whole.
    Run(R"(
        local ok, e = pcall(Calc.Fail)
        assert(not ok and e == "Calc.Fail: boom", e)
        ok, e = pcall(function() c:Add("x") end)
        assert(not ok and e:find("argument 1 must be an integer", 1, true), e)
        -- the state stays usable after many failed calls
        for i = 1, 100 do pcall(Calc.Fail) end
        assert(c:Add(1) == 1)
    )");
}

TEST_F(BindingCallTest, CallsWorkInsideCoroutines) {
    // A coroutine has its own Lua stack, so the binding must work on the state it is called with,
    // not on the main one. The total goes from 2 to 5 across the yield, and an error inside is
    // caught there without ending the coroutine.
    Run(R"(
        local co = coroutine.wrap(function(n)
            local a = c:Add(n)
            n = coroutine.yield(a)
            return c:Add(n), pcall(c.Add, c, "x")
        end)
        assert(co(2) == 2)
        local total, ok, e = co(3)
        assert(total == 5 and not ok and e:find("Calc:Add: argument 1 must be an integer", 1, true), e)
    )");
}

TEST_F(BindingCallTest, CppEntryPointsLeaveTheStackBalanced) {
    lua_State* L = this->L();
    const int top = lua_gettop(L);
    // Looking up the bindings must leave nothing behind on the stack.
    Bindings::Of(L);
    EXPECT_EQ(lua_gettop(L), top);
    PushObject(L, &calc);
    // A null object is pushed as nil, so each call adds exactly one value and callers can pop a
    // fixed count.
    PushObject(L, nullptr);
    EXPECT_EQ(lua_gettop(L), top + 2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), top);
}

} // namespace
} // namespace lumbera::script::test
