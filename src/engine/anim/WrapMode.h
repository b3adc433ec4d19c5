#pragma once

#include <optional>
#include <string_view>

namespace lumbera {

// What a clip does past its end. Once: it stops, and the pose goes back to time 0. Loop: it starts over.
// PingPong: it runs back and forth. ClampForever: it holds the last pose and keeps playing.
enum class WrapMode { Once, Loop, PingPong, ClampForever };

std::string_view WrapModeName(WrapMode mode);
// "once", "loop", "pingPong", "clampForever" (case is not significant).
std::optional<WrapMode> WrapModeFromName(std::string_view name);
// The time inside [0, length] a playing time shows: Once and ClampForever clamp (Once's stop is the player's
// business), Loop repeats, PingPong reflects. Negative times count back from the end for Loop and PingPong.
double WrapTime(double time, double length, WrapMode mode);
// Whether a state of this mode repeats (its normalised time keeps growing past 1 with the pose moving).
inline bool WrapLoops(WrapMode mode) { return mode == WrapMode::Loop || mode == WrapMode::PingPong; }

} // namespace lumbera
