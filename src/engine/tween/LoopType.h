#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumbera {

// How a tween of several loops plays each loop after the first: from the start again, or back and forth
// (every second loop runs backwards, so an even count ends where the tween began).
enum class LoopType : uint8_t { Restart, Yoyo };

std::string_view LoopTypeName(LoopType type);
std::optional<LoopType> LoopTypeFromName(std::string_view name); // "Restart", "Yoyo"; nullopt for others

} // namespace lumbera
