/*
 * Cuts a UTF-8 string to the longest run of whole characters that fits a width, by a binary search
 * over byte counts measured through the caller's function.
 */
#include "backends/LineText.h"

#include "base/Utf8.h"

namespace lumbera {

size_t FitPrefix(std::string_view utf8, float maxWidth, const std::function<float(size_t bytes)>& widthOf) {
    // Written as a negation so that a NaN width also gives 0.
    if (utf8.empty() || !(maxWidth > 0)) return 0;
    if (widthOf(utf8.size()) <= maxWidth) return utf8.size();
    auto boundary = [&](size_t at) {
        return at >= utf8.size() || !Utf8Continuation(static_cast<unsigned char>(utf8[at]));
    };
    size_t fits = 0;              // a prefix that fits
    size_t tooLong = utf8.size(); // one that does not
    while (true) {
        // The midpoint backs up to a character start; when that lands on fits, the next start
        // above is tried.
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
