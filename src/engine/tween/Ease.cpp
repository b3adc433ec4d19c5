#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <array>

namespace lumbera {

namespace {

using Curve = float (*)(float);

// Each curve run over the unit range, so a tween applies it to values of any kind by interpolation.
template <class E> float Unit(float t) { return E::template run<float>(t, 0.0f, 1.0f); }

using E = tweeny::easing;
constexpr std::array<Curve, kEaseCount> kCurves = {
    &Unit<E::linearEasing>,           &Unit<E::quadraticInEasing>,   &Unit<E::quadraticOutEasing>,
    &Unit<E::quadraticInOutEasing>,   &Unit<E::cubicInEasing>,       &Unit<E::cubicOutEasing>,
    &Unit<E::cubicInOutEasing>,       &Unit<E::quarticInEasing>,     &Unit<E::quarticOutEasing>,
    &Unit<E::quarticInOutEasing>,     &Unit<E::quinticInEasing>,     &Unit<E::quinticOutEasing>,
    &Unit<E::quinticInOutEasing>,     &Unit<E::sinusoidalInEasing>,  &Unit<E::sinusoidalOutEasing>,
    &Unit<E::sinusoidalInOutEasing>,  &Unit<E::exponentialInEasing>, &Unit<E::exponentialOutEasing>,
    &Unit<E::exponentialInOutEasing>, &Unit<E::circularInEasing>,    &Unit<E::circularOutEasing>,
    &Unit<E::circularInOutEasing>,    &Unit<E::elasticInEasing>,     &Unit<E::elasticOutEasing>,
    &Unit<E::elasticInOutEasing>,     &Unit<E::backInEasing>,        &Unit<E::backOutEasing>,
    &Unit<E::backInOutEasing>,        &Unit<E::bounceInEasing>,      &Unit<E::bounceOutEasing>,
    &Unit<E::bounceInOutEasing>,
};

constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",       "InQuad",     "OutQuad",   "InOutQuad", "InCubic",    "OutCubic",  "InOutCubic",  "InQuart",
    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",    "OutSine",     "InOutSine",
    "InExpo",       "OutExpo",    "InOutExpo", "InCirc",    "OutCirc",    "InOutCirc", "InElastic",   "OutElastic",
    "InOutElastic", "InBack",     "OutBack",   "InOutBack", "InBounce",   "OutBounce", "InOutBounce",
};

} // namespace

float EaseValue(Ease ease, float t) {
    // The exponential curves do not reach their ends exactly, and the elastic ones stop short of 1: the
    // ends are pinned so a finished tween lands on its end value.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const auto index = static_cast<size_t>(ease);
    return index < kCurves.size() ? kCurves[index](t) : t;
}

std::string_view EaseName(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    return index < kNames.size() ? kNames[index] : std::string_view("Linear");
}

std::optional<Ease> EaseFromName(std::string_view name) {
    const auto it = std::find(kNames.begin(), kNames.end(), name);
    if (it == kNames.end()) return std::nullopt;
    return static_cast<Ease>(it - kNames.begin());
}

} // namespace lumbera
