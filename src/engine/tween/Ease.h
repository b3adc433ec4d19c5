#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumbera {

// The easing curves of a tween: Penner's curves as tweeny implements them. "In" accelerates from the start,
// "Out" decelerates into the end, "InOut" does both. Back overshoots (OutBack passes 1 and settles), Elastic
// oscillates around the ends and Bounce bounces off them.
enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The ease of every tween that is not given one: OutQuad, a gentle slow-down into the end value.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction at position t of the way (0 to 1): 0 at t = 0 and 1 at t = 1 for every curve, in
// between below 0 or above 1 for the overshooting ones. t outside [0, 1] is clamped.
float EaseValue(Ease ease, float t);

// The curve's name as written above ("OutBack"), and the curve of a name (exact case); nullopt for others.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

} // namespace lumbera
