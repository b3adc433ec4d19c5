// The money, score and amount texts: the game's examples, the extremes of 32- and 64-bit numbers, and texts
// that are not numbers.
#include "util/GameUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace lumbera {
namespace {

// Pairs an input with its expected text. Being a template, it serves the 64-bit, 32-bit and text
// inputs alike.
template <class T> struct Case {
    T in;
    std::string out;
};

// Groups are counted from the right and the sign is not a digit, so -1234 gets no comma and -12345
// becomes -1,2345. The lowest value matters because its magnitude, 9223372036854775808, does not
// fit in int64_t: negating it in that type would overflow.
TEST(NumberFormat, ToMoneyStringGroupsFourDigits) {
    const Case<int64_t> cases[] = {
        {0, "0"},
        {1234, "1234"},
        {12345, "1,2345"},
        {123456789, "1,2345,6789"},
        {-1234, "-1234"},
        {-12345, "-1,2345"},
        {-123456789, "-1,2345,6789"},
        {std::numeric_limits<int64_t>::max(), "922,3372,0368,5477,5807"},
        {std::numeric_limits<int64_t>::min(), "-922,3372,0368,5477,5808"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::ToMoneyString(c.in), c.out) << c.in;
}

// Same rule with groups of three: -100 must not become "-,100". The lowest int32_t has no positive
// counterpart in its own type either.
TEST(NumberFormat, AddThousandSeparatorGroupsThreeDigits) {
    const Case<int32_t> cases[] = {
        {0, "0"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-100, "-100"},
        {-1000, "-1,000"},
        {-1234, "-1,234"},
        {-123456, "-123,456"},
        {std::numeric_limits<int32_t>::max(), "2,147,483,647"},
        {std::numeric_limits<int32_t>::min(), "-2,147,483,648"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::AddThousandSeparator(c.in), c.out) << c.in;
}

// The digits that remain are joined before they are grouped: 1abc2xyz3de4f5 gives 12345 and then
// 1,2345. Leading zeros are dropped and do not count towards the size limit, so a long run of
// zeros ending in 1 still gives "1", while a value one above the signed 64-bit maximum gives an
// empty text.
TEST(NumberFormat, ExceptMoneyStringKeepsOnlyTheDigits) {
    const Case<std::string> cases[] = {
        {"12ab34", "1234"},
        {"1abc2xyz3de4f5", "1,2345"},
        {"-12,345", "1,2345"}, // the minus sign goes with the other characters
        {"金币1000000枚", "100,0000"},
        {"00012345", "1,2345"},
        {"0", "0"},
        {"abc", ""},
        {"", ""},
        {",,,", ""},
        {"９９", ""}, // full-width digits are characters like any other
        {"9223372036854775807", "922,3372,0368,5477,5807"},
        {"9223372036854775808", ""}, // more than a signed 64-bit number holds
        {"99999999999999999999999999", ""},
        {"0000000000000000000000000001", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::ExceptMoneyString(c.in), c.out) << c.in;
}

// The argument is changed in place as well as returned, so both are checked. Doubled and trailing
// commas go too, and a text of commas alone ends up empty.
TEST(NumberFormat, RemoveCommaStoresIntoTheVariable) {
    std::string text = "1,2,,345,";
    EXPECT_EQ(GameUtils::RemoveComma(text), "12345");
    EXPECT_EQ(text, "12345");
    std::string empty;
    EXPECT_EQ(GameUtils::RemoveComma(empty), "");
    std::string commas = ",,";
    EXPECT_EQ(GameUtils::RemoveComma(commas), "");
    EXPECT_EQ(commas, "");
}

// The digits are read in groups of four from the right, and each result ends in a space. A gap
// before a lower group's first digit is written as one 零: 100000001 splits into 1, 0000 and 0001
// and gives 壹亿零壹. 1010000000 splits into 10, 1000 and 0000 and needs none, because its middle
// group starts with a digit other than 0. Commas are ignored wherever they stand, and sixteen
// digits, four full groups, are the most it writes.
TEST(NumberFormat, SwitchScoreStringWritesCapitalNumerals) {
    const Case<std::string> cases[] = {
        {"5", "伍 "},
        {"15", "壹拾伍 "},
        {"10000", "壹万 "},
        {"10001", "壹万零壹 "},
        {"10100", "壹万零壹佰 "},
        {"100000", "壹拾万 "},
        {"120000", "壹拾贰万 "},
        {"100000001", "壹亿零壹 "},
        {"100010000", "壹亿零壹万 "},
        {"1000000000", "壹拾亿 "},
        {"1010000000", "壹拾亿壹仟万 "},
        {"1000000000000", "壹万亿 "},
        {"1000000000001", "壹万亿零壹 "},
        {"1000100000000", "壹万亿零壹亿 "},
        {"10000000000000", "壹拾万亿 "},
        {"9999999999999999", "玖仟玖佰玖拾玖万亿玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖 "},
        {"1,0001", "壹万零壹 "},
        {"1,000,000,000,001", "壹万亿零壹 "},
        // Outside the numbers it writes: nothing.
        {"0", ""},
        {"", ""},
        {",", ""},
        {"0123", ""},
        {"10000000000000000", ""}, // 17 digits
        {"-5", ""},
        {"12a", ""},
        {"1 2", ""},
        {"壹", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::SwitchScoreString(c.in), c.out) << c.in;
}

} // namespace
} // namespace lumbera
