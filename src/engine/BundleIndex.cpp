/*
 * Parse gives no index and sets the error text; ToJson gives an empty object.
 */
#include "engine/BundleIndex.h"

namespace lumbera {

std::optional<BundleIndex> BundleIndex::Parse(std::string_view, std::string& error) {
    error = "not implemented";
    return std::nullopt;
}

std::string BundleIndex::ToJson() const { return "{}"; }

} // namespace lumbera
