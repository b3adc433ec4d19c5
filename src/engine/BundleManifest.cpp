/*
 * Answers bundle name and dependency queries by walking the manifest's bundle list in its stored
 * order.
 */
#include "engine/BundleManifest.h"

namespace lumbera {

std::optional<BundleManifestData> BundleManifestData::Parse(std::string_view, std::string& error) {
    error = "not implemented";
    return std::nullopt;
}

std::string BundleManifestData::ToJson() const { return "{}"; }

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& b : data_.bundles) out.push_back(b.name);
    return out;
}

// Gives the list stored with the first bundle of that name, without following it further. An
// unknown name gives an empty list.
std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundleName) const {
    for (const auto& b : data_.bundles)
        if (b.name == bundleName) return b.dependencies;
    return {};
}

} // namespace lumbera
