/*
 * Writes floating-point numbers with std::to_chars, picking the form by size and wholeness.
 */
#include "base/NumberText.h"

#include <charconv>
#include <cmath>

namespace lumbera {

namespace {

template <class T> std::string Shortest(T d) {
    char text[32];
    const T magnitude = std::fabs(d);
    std::to_chars_result r;
    // 2e17 goes to exponent form, 42.0 to fixed form as "42"; 0.1, infinities and NaN take the
    // plain call.
    if (std::isfinite(d) && magnitude >= T(1e17))
        r = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific);
    else if (std::isfinite(d) && d == std::trunc(d))
        r = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed, 0);
    else
        r = std::to_chars(text, text + sizeof text, d);
    return std::string(text, r.ptr);
}

} // namespace

std::string NumberText(double d) { return Shortest(d); }
std::string NumberText(float f) { return Shortest(f); }

} // namespace lumbera
