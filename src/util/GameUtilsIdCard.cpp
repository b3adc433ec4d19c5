#include "util/GameUtils.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lumbera {

namespace {

// Two-digit region prefixes, joined by "x".
constexpr std::string_view kRegions =
    "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x71x81x82x91";
constexpr std::array<int, 17> kWeights{7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// The check character for a weighted sum modulo 11 of 0 to 10.
constexpr std::string_view kCheckCharacters = "10x98765432";

bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Only called with digits, which the "x"-joined list holds as whole prefixes only.
bool KnownRegion(std::string_view prefix) { return kRegions.find(prefix) != std::string_view::npos; }

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool RealDate(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = month == 2 && LeapYear(year) ? 29 : kDays[size_t(month - 1)];
    return day <= days;
}

} // namespace

// A text of 15 or 18 bytes with a byte outside ASCII fails the digit tests, so counting bytes rather than
// characters gives the same answers.
bool GameUtils::CheckIDCard(const std::string& Id) {
    if (Id.size() == 18) return CheckIDCard18(Id);
    if (Id.size() == 15) return CheckIDCard15(Id);
    return false;
}

bool GameUtils::CheckIDCard18(const std::string& Id) {
    if (Id.size() != 18) return false;
    const std::string_view id = Id;
    const std::string_view body = id.substr(0, 17);
    if (!AllDigits(body) || body[0] == '0') return false;
    const char last = id[17];
    if (!AllDigits(id.substr(17)) && last != 'x' && last != 'X') return false;
    if (!KnownRegion(id.substr(0, 2))) return false;
    if (!RealDate(Number(id.substr(6, 4)), Number(id.substr(10, 2)), Number(id.substr(12, 2)))) return false;
    int sum = 0;
    for (size_t i = 0; i < body.size(); ++i) sum += (body[i] - '0') * kWeights[i];
    return kCheckCharacters[size_t(sum % 11)] == (last == 'X' ? 'x' : last);
}

bool GameUtils::CheckIDCard15(const std::string& Id) {
    if (Id.size() != 15) return false;
    const std::string_view id = Id;
    if (!AllDigits(id) || id[0] == '0') return false;
    if (!KnownRegion(id.substr(0, 2))) return false;
    const int yy = Number(id.substr(6, 2));
    const int year = yy < 30 ? 2000 + yy : 1900 + yy;
    return RealDate(year, Number(id.substr(8, 2)), Number(id.substr(10, 2)));
}

} // namespace lumbera
