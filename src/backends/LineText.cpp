#include "backends/LineText.h"

namespace lumbera {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
} // namespace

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
    char32_t cp = b0 & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        auto b = static_cast<unsigned char>(utf8[at + i]);
        if (!Continuation(b)) {
            ++at;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    at += length;
    return cp;
}

size_t FitPrefix(std::string_view utf8, float maxWidth, const std::function<float(size_t bytes)>& widthOf) {
    if (utf8.empty() || !(maxWidth > 0)) return 0;
    if (widthOf(utf8.size()) <= maxWidth) return utf8.size();
    auto boundary = [&](size_t at) { return at >= utf8.size() || !Continuation(static_cast<unsigned char>(utf8[at])); };
    size_t fits = 0;              // a prefix that fits
    size_t tooLong = utf8.size(); // one that does not
    while (true) {
        size_t mid = fits + (tooLong - fits) / 2;
        while (mid > fits && !boundary(mid)) --mid;
        if (mid == fits) {
            mid = fits + 1;
            while (mid < tooLong && !boundary(mid)) ++mid;
            if (mid >= tooLong) return fits;
        }
        (widthOf(mid) <= maxWidth ? fits : tooLong) = mid;
    }
}

} // namespace lumbera
