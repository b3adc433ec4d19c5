// C++ values boxed in userdata: fields, constructors, metamethods, in-place methods and their destruction.
#include "BindingTestFixture.h"

#include <memory>
#include <stdexcept>

namespace lumbera::script::test {
namespace {

struct Money {
    int64_t cents = 0;
    std::string currency = "EUR";
    std::shared_ptr<int> tracker; // counts the copies alive
};

struct Weight {
    double kg = 0;
};

Money MakeMoney(int64_t cents, std::string currency) { return {cents, std::move(currency), nullptr}; }
void AddCents(Money& m, int64_t cents) { m.cents += cents; }
// The exception leaves through the binding as a Lua error with its text, seen by the script as
// "Money.__add: currencies differ".
Money Plus(const Money& a, const Money& b) {
    if (a.currency != b.currency) throw std::invalid_argument("currencies differ");
    return {a.cents + b.cents, a.currency, nullptr};
}
// tracker is left out of the comparison, so two values are equal when amount and currency match,
// whatever they track.
bool SameMoney(const Money& a, const Money& b) { return a.cents == b.cents && a.currency == b.currency; }
std::string MoneyText(const Money& m) { return std::to_string(m.cents) + " " + m.currency; }
Money Copy(const Money& m) { return m; }

void RegisterValues(lua_State* L) {
    // New has two overloads chosen by the arguments: none gives the default 0 EUR, while an amount
    // and a currency go to MakeMoney.
    Class<Money>(L, "Money")
        .Static<Ctor<Money>, &MakeMoney>("New")
        .Static<&Copy>("Copy")
        .Field<&Money::cents>("cents")
        .Field<&Money::currency>("currency")
        .Method<&AddCents>("AddCents")
        .Meta<&Plus>("__add")
        .Meta<&SameMoney>("__eq")
        .Meta<&MoneyText>("__tostring");
    Class<Weight>(L, "Weight").Static<Ctor<Weight>>("New").Field<&Weight::kg>("kg");
}

class BindingValueTest : public BindingTest {
protected:
    void SetUp() override { Open(RegisterValues); }
};

TEST_F(BindingValueTest, FieldsConstructorsAndMetamethods) {
    // The amount goes from 150 to 200 through the field, then to 205 through AddCents, which works
    // on the boxed value itself and not on a copy. Adding 10 makes a new value of 215.
    Run(R"(
        local m = Money.New(150, "USD")
        assert(m.cents == 150 and m.currency == "USD")
        m.cents = 200
        m:AddCents(5)
        assert(m.cents == 205, "a method taking T& changes the script's value")
        local zero = Money.New()
        assert(zero.cents == 0 and zero.currency == "EUR")
        local sum = m + Money.New(10, "USD")
        assert(sum.cents == 215 and tostring(sum) == "215 USD")
    )");
}

// Values are copied when they cross: a returned value is a new userdata that compares equal.
TEST_F(BindingValueTest, ValuesHaveValueSemantics) {
    Run(R"(
        local a = Money.New(1, "EUR")
        local b = Money.Copy(a)
        assert(a == b and not rawequal(a, b))
        b.cents = 2
        assert(a.cents == 1 and a ~= b)
    )");
}

TEST_F(BindingValueTest, WrongValuesAreRejected) {
    // In the last case cents belongs to Money, so writing it on a Weight is an error rather than a
    // silently added field.
    const std::pair<const char*, const char*> cases[] = {
        {"local m = Money.New(1, 'EUR') + Money.New(1, 'USD')", "test:1: Money.__add: currencies differ"},
        {"Money.New().AddCents(Weight.New(), 1)", "test:1: Money:AddCents: self must be a Money, got Weight"},
        {"Money.Copy({})", "test:1: Money.Copy: argument 1 must be a Money, got table"},
        {"local w = Weight.New(); w.kg = 'heavy'", "test:1: Weight.kg: value must be a number, got string"},
        {"local w = Weight.New(); w.cents = 1", "test:1: Weight has no property 'cents'"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

TEST_F(BindingValueTest, CollectingABoxDestroysItsValue) {
    auto tracker = std::make_shared<int>(0);
    Stack<Money>::Push(L(), Money{5, "EUR", tracker});
    lua_setglobal(L(), "m");
    // Two owners remain: the local tracker and the Money in the box. The temporary that was pushed
    // is gone by the end of its statement.
    EXPECT_EQ(tracker.use_count(), 2);
    // Clearing the global drops the last reference, and the forced collection must run the value's
    // destructor, or the count would stay at 2.
    Run("assert(m.cents == 5) m = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(tracker.use_count(), 1);
}

} // namespace
} // namespace lumbera::script::test
