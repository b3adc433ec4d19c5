/*
 * Measures, cuts, replaces, converts and hashes text without keeping any state. Text comes in as
 * UTF-8; the members that count or hash by character turn it into UTF-16 and step with
 * CharacterUnits, so a surrogate pair counts once.
 */
#include "base/Md5.h"
#include "net/Utf16.h"
#include "util/GameUtils.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace lumbera {

namespace {

bool HighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool LowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// How many units the character at `at` takes: 2 for a surrogate pair, else 1.
size_t CharacterUnits(std::u16string_view text, size_t at) {
    return HighSurrogate(text[at]) && at + 1 < text.size() && LowSurrogate(text[at + 1]) ? 2 : 1;
}

// Characters from U+4E00 to U+9FFF take two columns. A surrogate lies outside that range, so a
// pair counts as one.
int Width(char16_t firstUnit) { return firstUnit >= 0x4E00 && firstUnit <= 0x9FFF ? 2 : 1; }

std::u16string Units(const std::vector<uint16_t>& chars, size_t count) {
    return std::u16string(chars.begin(), chars.begin() + std::ptrdiff_t(count));
}

} // namespace

int32_t GameUtils::GetStringLength(const std::string& aString) {
    const std::u16string text = Utf8ToUtf16(aString);
    int64_t width = 0;
    for (size_t at = 0; at < text.size(); at += CharacterUnits(text, at)) width += Width(text[at]);
    // The sum is kept in 64 bits and capped, so the cast cannot overflow.
    return int32_t(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
}

// Cuts before the character whose width reaches the limit: "abcd" with 4 gives "abc...", while
// "abc" comes back unchanged.
std::string GameUtils::SubString(const std::string& aString, int32_t lenth) {
    const std::u16string text = Utf8ToUtf16(aString);
    int64_t width = 0;
    for (size_t at = 0; at < text.size(); at += CharacterUnits(text, at)) {
        width += Width(text[at]);
        if (width >= lenth) return Utf16ToUtf8(std::u16string_view(text).substr(0, at)) + "...";
    }
    return aString;
}

bool GameUtils::IsHasChineseWords(const std::string& aString) {
    // Every byte of a character outside ASCII, and every byte that is not UTF-8, is 128 or more.
    return std::any_of(aString.begin(), aString.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

std::optional<std::string> GameUtils::StringReplace(const std::optional<std::string>& str,
                                                    const std::optional<std::string>& originalStr,
                                                    const std::optional<std::string>& newStr) {
    // An empty search text would match without moving forward, and the loop below would never end.
    if (!str || str->empty() || !originalStr || originalStr->empty()) return str;
    const std::string& from = *originalStr;
    const std::string to = newStr.value_or("");
    std::string out;
    size_t at = 0;
    // The search resumes after each match and never looks at inserted text: replacing "aa" by "b"
    // in "aaa" gives "ba".
    for (size_t found; (found = str->find(from, at)) != std::string::npos; at = found + from.size()) {
        out.append(*str, at, found - at);
        out += to;
    }
    out.append(*str, at);
    return out;
}

// Without a zero unit the end is the array's size.
int32_t GameUtils::GetCharEnd(const std::vector<uint16_t>& value) {
    const auto nul = std::find(value.begin(), value.end(), uint16_t(0));
    return int32_t(std::min<std::ptrdiff_t>(nul - value.begin(), std::numeric_limits<int32_t>::max()));
}

// An empty array or a leading zero gives no value rather than an empty string.
std::optional<std::string> GameUtils::CharToString(const std::vector<uint16_t>& value) {
    const int32_t end = GetCharEnd(value);
    if (end == 0) return std::nullopt;
    return Utf16ToUtf8(Units(value, size_t(end)));
}

// Each character outside ASCII is hashed as one question mark, a surrogate pair included.
std::string GameUtils::GetMD5String(const std::string& strText) {
    const std::u16string text = Utf8ToUtf16(strText);
    std::string ascii;
    ascii.reserve(text.size());
    for (size_t at = 0; at < text.size(); at += CharacterUnits(text, at))
        ascii += text[at] < 128 ? char(text[at]) : '?';
    return Md5Hex(ascii);
}

std::string GameUtils::MD5EncryptPassword(const std::optional<std::string>& password) {
    if (!password) throw std::invalid_argument("MD5EncryptPassword: the argument 'password' is absent");
    // Unlike GetMD5String, this hashes the UTF-8 bytes, so characters outside ASCII affect the
    // result.
    std::string hex = Md5Hex(Utf16ToUtf8(Utf8ToUtf16(*password)));
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return hex;
}

} // namespace lumbera
