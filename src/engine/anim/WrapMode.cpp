/*
 * Maps wrap modes to and from their names and folds a playing time into a clip's length.
 */
#include "engine/anim/WrapMode.h"

#include "base/CaseFold.h"

#include <array>
#include <cmath>
#include <utility>

namespace lumbera {

namespace {
constexpr std::array<std::pair<WrapMode, std::string_view>, 4> kNames{{
    {WrapMode::Once, "once"},
    {WrapMode::Loop, "loop"},
    {WrapMode::PingPong, "pingPong"},
    {WrapMode::ClampForever, "clampForever"},
}};
} // namespace

std::string_view WrapModeName(WrapMode mode) {
    for (const auto& [m, name] : kNames)
        if (m == mode) return name;
    return "once";
}

std::optional<WrapMode> WrapModeFromName(std::string_view name) {
    for (const auto& [m, n] : kNames)
        if (EqualsNoCase(n, name)) return m;
    return std::nullopt;
}

double WrapTime(double time, double length, WrapMode mode) {
    // An empty clip has only time 0, and fmod by zero would give NaN.
    if (length <= 0) return 0;
    switch (mode) {
    case WrapMode::Loop: {
        double t = std::fmod(time, length);
        // fmod keeps the sign of the time: with length 1, -0.25 becomes 0.75.
        return t < 0 ? t + length : t;
    }
    case WrapMode::PingPong: {
        double t = std::fmod(time, 2 * length);
        if (t < 0) t += 2 * length;
        // The second half of the double-length period runs backwards: with length 2, time 3 shows
        // 1.
        return t <= length ? t : 2 * length - t;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
        break;
    }
    return time < 0 ? 0 : (time > length ? length : time);
}

} // namespace lumbera
