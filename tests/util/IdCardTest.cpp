// Identity card numbers of both forms: check characters, regions, calendar dates and malformed texts.
#include "util/GameUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera {
namespace {

// The rows that fail on the region or the date still carry the right check character, so the check
// character cannot be what refuses them. 110105200102290010, for instance, ends in the 0 its first
// seventeen digits call for, and is false because 2001 had no 29 February. A new row of this sort
// needs its last character worked out too, or it would pass without testing its own rule.
TEST(IdCard, EighteenCharacterForm) {
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"11010519491231002X", true},
        {"11010519491231002x", true},
        {"44030419900307123X", true},
        {"650102200002290511", true}, // 29 February of a leap year
        {"91010119800101001X", true},
        {"810101197001010038", true},
        {"110105194912310021", false}, // wrong check character
        {"11010519491231002Y", false},
        {"110105200102290010", false}, // 29 February 2001
        {"110105199902300015", false}, // 30 February
        {"110105199913010013", false}, // month 13
        {"11010500000101001X", false}, // year 0
        {"100105198001010014", false}, // regions 10, 20, 99
        {"200105198001010018", false},
        {"99010519800101001X", false},
        {"011010519491231002", false}, // leading 0
        {"1101051949123 002X", false},
        {"+1010519491231002X", false},
        {"-1010519491231002X", false},
        {"１1010519491231002X", false}, // a full-width digit (20 bytes)
        {"1101051949123100中", false},  // 18 bytes, 16 characters
        {"11010519491231002", false},   // 17 characters
        {"1101051949123100", false},
        {"11010519491231002X1", false},
        {"", false},
    };
    // A failed EXPECT does not end the loop, so the id is printed to tell which row went wrong.
    for (const auto& c : cases) EXPECT_EQ(GameUtils::CheckIDCard(c.id), c.valid) << c.id;
}

// This form has no check character and a year of two digits. The row with year 00 is the one that
// fixes a century, since 2000 had a 29 February and 1900 had none; the years 28, 29, 30 and 96
// give the same answer in either century.
TEST(IdCard, FifteenDigitForm) {
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"110105491231002", true},  {"650102000229051", true}, // 2000
        {"110105280229001", true},                             // 2028
        {"110105290229001", false},                            // 2029
        {"110105300229001", false},                            // 1930
        {"110105960229001", true},                             // 1996
        {"110105491301002", false}, {"110105491200002", false}, {"100105491231002", false}, {"010105491231002", false},
        {"11010549123100X", false}, {"11010549123100x", false}, {" 10105491231002", false},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::CheckIDCard(c.id), c.valid) << c.id;
}

// Both texts stand for the same card: 11010519491231002X without its century 19 and its final X is
// 110105491231002. Each is valid in its own form, so a refusal here comes from the length.
TEST(IdCard, EachFormRefusesTheOtherLength) {
    EXPECT_FALSE(GameUtils::CheckIDCard18("110105491231002"));
    EXPECT_FALSE(GameUtils::CheckIDCard15("11010519491231002X"));
    EXPECT_TRUE(GameUtils::CheckIDCard18("11010519491231002X"));
    EXPECT_TRUE(GameUtils::CheckIDCard15("110105491231002"));
}

} // namespace
} // namespace lumbera
