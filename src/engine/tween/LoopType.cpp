/*
 * Converts a loop type to its name and back by exact, case-sensitive match, so "yoyo" gives
 * nullopt.
 */
#include "engine/tween/LoopType.h"

namespace lumbera {

std::string_view LoopTypeName(LoopType type) { return type == LoopType::Yoyo ? "Yoyo" : "Restart"; }

std::optional<LoopType> LoopTypeFromName(std::string_view name) {
    if (name == "Restart") return LoopType::Restart;
    if (name == "Yoyo") return LoopType::Yoyo;
    return std::nullopt;
}

} // namespace lumbera
