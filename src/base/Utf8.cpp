/*
 * Converts between UTF-8 bytes and code points one character at a time. DecodeUtf8Text walks the
 * input with DecodeUtf8, which moves the shared position, and feeds each result to AppendUtf8. The
 * position moves by at least one byte per call, so the walk ends.
 */
#include "base/Utf8.h"

namespace lumbera {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
} // namespace

// `at` must be below utf8.size(), as the first byte is read unchecked.
char32_t DecodeUtf8(std::string_view utf8, size_t& at) {
    auto b0 = static_cast<unsigned char>(utf8[at]);
    size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 1) {
        ++at;
        return b0;
    }
    if (length == 0 || at + length > utf8.size()) {
        ++at;
        return kReplacement;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four. For E2 82 AC this starts with 2 and ends at U+20AC.
    char32_t cp = b0 & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        auto b = static_cast<unsigned char>(utf8[at + i]);
        if (!Utf8Continuation(b)) {
            // Steps over the lead byte only, so the byte that broke the sequence is read afresh:
            // E2 41 gives U+FFFD and then "A".
            ++at;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    at += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string DecodeUtf8Text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) AppendUtf8(text, DecodeUtf8(bytes, at));
    return text;
}

} // namespace lumbera
