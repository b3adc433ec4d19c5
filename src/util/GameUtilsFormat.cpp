#include "util/GameUtils.h"

#include <array>
#include <charconv>
#include <string_view>

namespace lumbera {

namespace {

// Puts "," into the decimal text of a number every `group` digits from the right, never before the first
// digit (nor, so, after the minus sign).
std::string Grouped(std::string digits, size_t group) {
    const size_t first = digits[0] == '-' ? 1 : 0;
    for (size_t at = digits.size(); at > first + group;) {
        at -= group;
        digits.insert(at, 1, ',');
    }
    return digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::array<std::string_view, 10> kDigitNames{"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
constexpr std::array<std::string_view, 16> kPositionNames{" ",  "拾", "佰", "仟", "万",   "拾", "佰", "仟",
                                                          "亿", "拾", "佰", "仟", "万亿", "拾", "佰", "仟"};

} // namespace

std::string GameUtils::ToMoneyString(int64_t score) { return Grouped(std::to_string(score), 4); }

std::string GameUtils::AddThousandSeparator(int32_t number) { return Grouped(std::to_string(number), 3); }

std::string GameUtils::RemoveComma(std::string& aString) {
    if (aString.empty()) return {};
    std::string out;
    out.reserve(aString.size());
    for (char c : aString)
        if (c != ',') out += c;
    aString = out;
    return out;
}

std::string GameUtils::ExceptMoneyString(const std::string& tempStr) {
    std::string digits;
    for (char c : tempStr)
        if (IsDigit(c)) digits += c;
    if (digits.empty()) return {};
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // More digits than a signed 64-bit number holds have no money text.
    if (ec != std::errc() || end != digits.data() + digits.size()) return {};
    return ToMoneyString(value);
}

std::string GameUtils::SwitchScoreString(const std::string& aString) {
    std::string digits = aString;
    RemoveComma(digits);
    const size_t n = digits.size();
    if (n == 0 || digits[0] == '0' || n > kPositionNames.size()) return {};
    for (char c : digits)
        if (!IsDigit(c)) return {};
    std::string out;
    const auto zeroBefore = [&](size_t i) {
        if (i + 1 < n && digits[i + 1] != '0') out += kDigitNames[0];
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t k = n - 1 - i;
        const int digit = digits[i] - '0';
        if (digit != 0) {
            out += kDigitNames[size_t(digit)];
            out += kPositionNames[k];
        } else if (k % 4 != 0) {
            zeroBefore(i);
        } else {
            // The rest of the four-digit group of a 万 or 亿 boundary, where the number has those digits: a group
            // cut short by the number's start holds its non-zero first digit, so it is never all zero.
            const bool wholeGroupZero = (k == 4 || k == 8) && i >= 3 && digits.compare(i - 3, 3, "000") == 0;
            if (wholeGroupZero)
                zeroBefore(i);
            else
                out += kPositionNames[k];
        }
    }
    return out;
}

} // namespace lumbera
