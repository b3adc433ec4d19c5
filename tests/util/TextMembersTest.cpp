// Display widths, truncation, replacement, character arrays and digests, over Latin, Chinese, emoji and
// malformed UTF-8 texts.
#include "util/GameUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera {
namespace {

// Runs tables of inputs and expected results through the text functions of GameUtils, with no
// engine or fixture. The rows fix what counts as one character: a code point, or a single byte
// where the UTF-8 is malformed. Widths and truncation build on that count, while the digest tests
// pin how such characters are turned into bytes before hashing. No state passes between the tests.
TEST(TextMembers, GetStringLengthCountsChineseAsTwo) {
    // Characters from U+4E00 to U+9FFF count 2 and the others here count 1, so "a😀中" is 1 + 1 + 2
    // = 4.
    const struct {
        std::string text;
        int32_t width;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文", 4},
        {"a中b", 4},
        {"😀", 1}, // a surrogate pair is one character
        {"a😀中", 4},
        {"é", 1},
        {"\u4E00\u9FFF", 4}, // the ends of the wide range
        {"\u4DFF\uA000", 2}, // just outside it
        {"\u3007", 1},
        {"\xff\xfe", 2}, // each byte that is not UTF-8 is a character
        {"\xe4\xb8", 2}, // a cut-off character too
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::GetStringLength(c.text), c.width) << c.text;
}

// Widths are summed from the left, and the character that brings the sum to the limit is dropped
// with all after it. For "中a文b" and limit 4 the sums are 2, 3, 5, so 文 goes and "中a..." is left. A
// text stays whole only if its width is below the limit, and the dots are not counted.
TEST(TextMembers, SubStringStopsAtTheCharacterThatReachesTheLimit) {
    // Malformed bytes become U+FFFD only in a text that is cut. An empty text has no character to
    // reach the limit, so even INT_MIN adds no dots.
    const struct {
        std::string text;
        int32_t limit;
        std::string out;
    } cases[] = {
        // "中a文b" is 2 + 1 + 2 + 1 = 6 wide.
        {"中a文b", 3, "中..."},  {"中a文b", 4, "中a..."},
        {"中a文b", 5, "中a..."}, {"中a文b", 6, "中a文..."}, // the whole width: the last character goes
        {"中a文b", 7, "中a文b"}, {"中a文b", INT_MAX, "中a文b"},
        {"中文", 1, "..."},      {"中文", 2, "..."},
        {"abc", 0, "..."},       {"abc", -5, "..."},
        {"abc", INT_MIN, "..."}, {"", 0, ""},
        {"", INT_MIN, ""},       {"", 5, ""},
        {"a😀b", 2, "a..."}, // the pair is never split
        {"a😀b", 3, "a😀..."},     {"ab\xffz", 4, "ab\uFFFD..."},
        {"ab\xff", 9, "ab\xff"}, // a text returned whole is unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::SubString(c.text, c.limit), c.out) << c.text << " " << c.limit;
}

TEST(TextMembers, IsHasChineseWordsMeansAnythingOutsideAscii) {
    EXPECT_FALSE(GameUtils::IsHasChineseWords(""));
    // 0x7F is the highest ASCII code, so it must still count as plain.
    EXPECT_FALSE(GameUtils::IsHasChineseWords("abc 123 \x7f"));
    EXPECT_TRUE(GameUtils::IsHasChineseWords("中"));
    EXPECT_TRUE(GameUtils::IsHasChineseWords("café"));
    EXPECT_TRUE(GameUtils::IsHasChineseWords("a😀"));
    EXPECT_TRUE(GameUtils::IsHasChineseWords("a\xff"));
}

TEST(TextMembers, StringReplaceReplacesLeftToRightWithoutOverlap) {
    using Text = std::optional<std::string>;
    // An absent replacement deletes the matches, and an absent or empty search text changes
    // nothing. In "aaa" the match takes the first two letters and the search goes on at the third,
    // which gives "ba".
    const struct {
        Text str, from, to, out;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"abcabc", "b", std::nullopt, "acac"},
        {"abcabc", "bc", "", "aa"},
        {"aaaa", "a", "aa", "aaaaaaaa"}, // what was put in is not searched again
        {"Abc", "a", "x", "Abc"},        // case-sensitive
        {"中文中", "中", "z", "z文z"},
        {"玩家昵称", "昵称", "name", "玩家name"},
        {std::nullopt, "a", "b", std::nullopt},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"}, // nothing to look for
        {"abc", std::nullopt, "x", "abc"},
        {"abc", "abcd", "x", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameUtils::StringReplace(c.str, c.from, c.to), c.out) << c.str.value_or("<absent>");
}

TEST(TextMembers, CharacterArraysEndAtTheirFirstNul) {
    using Units = std::vector<uint16_t>;
    // The end is the index of the first zero unit, or the array's size if there is none. When it
    // is 0 the text is absent, not empty.
    const struct {
        Units units;
        int32_t end;
        std::optional<std::string> text;
    } cases[] = {
        {{}, 0, std::nullopt},         {{0, 'A'}, 0, std::nullopt},      {{'A'}, 1, "A"},
        {{'A', 'B', 0, 'C'}, 2, "AB"}, {{0x4E2D, 0x6587, 0}, 2, "中文"}, {{0xD83D, 0xDE00}, 2, "😀"},
        {{'x', 0xD83D}, 2, "x\uFFFD"}, // an unpaired surrogate
        {{0xDE00, 'y'}, 2, "\uFFFDy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtils::GetCharEnd(c.units), c.end);
        EXPECT_EQ(GameUtils::CharToString(c.units), c.text);
    }
}

TEST(TextMembers, GetMD5StringWritesEveryNonAsciiCharacterAsOneQuestionMark) {
    // The "a?b" row is the reference: 中 takes three bytes in UTF-8 and 😀 four, yet each gives the
    // same digest as one '?'. The split literal keeps 'b' out of the hex escape.
    const struct {
        std::string text, md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"a?b", "0166d849f21a9d699d896ea2a79a375f"},
        {"a中b", "0166d849f21a9d699d896ea2a79a375f"},
        {"a😀b", "0166d849f21a9d699d896ea2a79a375f"},
        {"a\xff"
         "b",
         "0166d849f21a9d699d896ea2a79a375f"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::GetMD5String(c.text), c.md5) << c.text;
}

TEST(TextMembers, MD5EncryptPasswordDigestsTheUtf8InCapitals) {
    EXPECT_EQ(GameUtils::MD5EncryptPassword("abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(GameUtils::MD5EncryptPassword(""), "D495655882F9D46F63A4F23FEACB0C09");
    EXPECT_EQ(GameUtils::MD5EncryptPassword("密码"), "A85A637767E0589C9390E500113EB6CE");
    EXPECT_EQ(GameUtils::MD5EncryptPassword("a\xff"), "EFBC3A41E78E13F66D659458A2469EF7"); // as "a\uFFFD"
    try {
        // A try block is used so that the message can be checked as well as the type; it must name
        // the argument.
        GameUtils::MD5EncryptPassword(std::nullopt);
        ADD_FAILURE() << "an absent password passed";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'password'"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace lumbera
