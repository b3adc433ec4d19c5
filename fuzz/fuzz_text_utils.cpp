// The number, text and identity-number utilities over arbitrary texts and numbers: none may crash or
// overflow, and each keeps its invariants: separators come out again to the number, a cut text is narrower
// than its limit, a replacement by itself changes nothing, bits set read back, a quotient and remainder give
// back the dividend, and an accepted identity number is ASCII of one of the two lengths.
#include "base/Md5.h"
#include "net/Utf16.h"
#include "util/GameUtils.h"
#include "util/IpParts.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lumbera::GameUtils;

// Uses abort rather than assert, so a broken invariant ends the run even when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) std::abort();
}

std::string WithoutCommas(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

// The size test must come first: for a text shorter than the ending, the unsigned subtraction
// would wrap and compare would throw out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Counts matches that don't overlap, since the search resumes behind each hit: "aa" occurs once in
// "aaa". An empty search text must not be passed, as find would hit the same place forever.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

void Numbers(int64_t wide, int32_t narrow) {
    const std::string money = GameUtils::ToMoneyString(wide);
    Check(WithoutCommas(money) == std::to_string(wide));
    // Grouping has to count digits without the sign: -123456 may become "-123,456" but not
    // "-,123,456".
    Check(money.find("-,") == std::string::npos && money.front() != ',');
    if (wide >= 0) Check(GameUtils::ExceptMoneyString(money) == money);
    Check(WithoutCommas(GameUtils::AddThousandSeparator(narrow)) == std::to_string(narrow));
    // The negation binds before the comparison, so this demands a non-empty result exactly for 1
    // to 9999999999999999 (sixteen digits), and an empty one for zero, negatives and anything
    // larger.
    Check(!GameUtils::SwitchScoreString(std::to_string(wide)).empty() == (wide > 0 && wide < 10000000000000000));
}

void Bits(int32_t a, int32_t b, uint16_t index, bool on) {
    int32_t remainder = 0;
    // A zero divisor is passed on purpose. The product below is then 0, so the remainder has to be
    // the dividend itself: 7 by 0 must leave 7.
    const int32_t quotient = GameUtils::DivRem(a, b, remainder);
    // Wrapping arithmetic: -2147483648 / -1 gives -2147483648 back.
    Check(uint32_t(quotient) * uint32_t(b) + uint32_t(remainder) == uint32_t(a));
    // The remainder takes the dividend's sign, as in C++ division: -7 by 2 is -3 remainder -1, not
    // -4 remainder 1.
    if (b != 0) Check(remainder == 0 || (remainder < 0) == (a < 0));
    // Shifting a 32-bit value by 32 or more is undefined, so larger indexes are left out.
    if (index < 32) {
        const int32_t changed = GameUtils::SetBitValue(a, index, on);
        Check(GameUtils::GetBitValue(changed, index) == on);
        // XOR leaves the bits that differ. For index 3, 0 (bit already as asked) and 8 pass, while
        // a change to bit 4 or above gives at least 16 and fails.
        Check((uint32_t(changed) ^ uint32_t(a)) <= (1u << index));
    }
}

void Texts(const std::string& text, const std::string& from, const std::string& to, int32_t limit) {
    const int32_t width = GameUtils::GetStringLength(text);
    Check(width >= 0);
    const std::string cut = GameUtils::SubString(text, limit);
    // A text exactly as wide as the limit is cut too, and a zero or negative limit cuts every
    // non-empty text.
    if (!text.empty() && width >= limit) {
        Check(EndsWith(cut, "..."));
        const std::string kept = cut.substr(0, cut.size() - 3);
        // With a limit of 0 or less no width can be below it, so nothing but the dots may remain.
        Check(kept.empty() || GameUtils::GetStringLength(kept) < limit);
    } else {
        Check(cut == text);
    }
    const bool ascii = !GameUtils::IsHasChineseWords(text);
    if (ascii) Check(GameUtils::GetMD5String(text) == lumbera::Md5Hex(text));
    Check(GameUtils::GetMD5String(text).size() == 32);
    const std::string password = GameUtils::MD5EncryptPassword(text);
    Check(password.size() == 32 &&
          std::none_of(password.begin(), password.end(), [](char c) { return c >= 'a' && c <= 'z'; }));

    // Comparing the optional with a string also fails when it holds no value.
    Check(GameUtils::StringReplace(text, from, from) == text);
    const std::optional<std::string> replaced = GameUtils::StringReplace(text, from, to);
    Check(replaced.has_value());
    // Both sides add, so no unsigned difference can wrap. Replacing "ab" by "c" in "abab" gives
    // "cc": 2 + 2 * 2 equals 4 + 2 * 1.
    if (!text.empty() && !from.empty())
        Check(replaced->size() + Occurrences(text, from) * from.size() ==
              text.size() + Occurrences(text, from) * to.size());

    std::string commas = text;
    Check(GameUtils::RemoveComma(commas) == WithoutCommas(text));
    const std::string money = GameUtils::ExceptMoneyString(text);
    Check(money.empty() || money.front() != '-');
    const std::string amount = GameUtils::SwitchScoreString(text);
    Check(amount.empty() || EndsWith(amount, " "));

    // Character arrays: the text's UTF-16 comes back as the same valid text.
    const std::u16string units16 = lumbera::Utf8ToUtf16(text);
    const std::vector<uint16_t> units(units16.begin(), units16.end());
    const int32_t end = GameUtils::GetCharEnd(units);
    Check(end >= 0 && size_t(end) <= units.size());
    const std::optional<std::string> before = GameUtils::CharToString(units);
    Check(before.has_value() == (end > 0));
    if (before && size_t(end) == units.size()) Check(lumbera::Utf16ToUtf8(lumbera::Utf8ToUtf16(*before)) == *before);

    const lumbera::IpParts ip = lumbera::ParseIpParts(text);
    if (ip.status == lumbera::IpParts::Status::Ok) {
        const uint32_t v = ip.value;
        const std::string dotted = std::to_string(v & 255) + "." + std::to_string((v >> 8) & 255) + "." +
                                   std::to_string((v >> 16) & 255) + "." + std::to_string(v >> 24);
        const lumbera::IpParts again = lumbera::ParseIpParts(dotted);
        Check(again.status == lumbera::IpParts::Status::Ok && again.value == v);
    }

    if (GameUtils::CheckIDCard(text)) {
        Check((text.size() == 15 || text.size() == 18) && ascii);
        // A closing x counts in either case, so swapping its case must not change the verdict.
        // Other numbers are simply checked a second time.
        std::string other = text;
        if (other.back() == 'x')
            other.back() = 'X';
        else if (other.back() == 'X')
            other.back() = 'x';
        Check(GameUtils::CheckIDCard(other));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int64_t wide = in.ConsumeIntegral<int64_t>();
    const int32_t narrow = in.ConsumeIntegral<int32_t>();
    const int32_t divisor = in.ConsumeIntegral<int32_t>();
    const uint16_t index = in.ConsumeIntegral<uint16_t>();
    const bool on = in.ConsumeBool();
    const std::string from = in.ConsumeRandomLengthString(8);
    const std::string to = in.ConsumeRandomLengthString(8);
    // Has to be read last, because it takes every byte that is left.
    const std::string text = in.ConsumeRemainingBytesAsString();
    Numbers(wide, narrow);
    Bits(narrow, divisor, index, on);
    // The remainder keeps the limit within -63 to 63, near the widths of short texts; the second
    // call tries the full range.
    Texts(text, from, to, narrow % 64);
    Texts(text, from, to, narrow);
    return 0;
}
