/*
 * Collects bundle entries in memory in the order they are added, taking over their strings. Write
 * returns false with an error text.
 */
#include "engine/BundleWriter.h"

namespace lumbera {

void BundleWriter::AddFileAsset(std::string name, AssetKind kind, std::string file, std::string bytes) {
    entries_.push_back({std::move(name), kind, std::move(file), std::move(bytes), {}, {}, {}});
}

void BundleWriter::AddSprite(std::string name, std::string texture, Rect rect, glm::vec2 pivot) {
    // A sprite has no file or bytes of its own: it names a texture and the rectangle within it.
    entries_.push_back({std::move(name), AssetKind::Sprite, {}, {}, std::move(texture), rect, pivot});
}

// The JSON is made at once, so later changes to the manifest do not reach the entry.
void BundleWriter::AddManifest(const BundleManifestData& manifest) {
    AddFileAsset(std::string(BundleManifest::kAssetName), AssetKind::Manifest, std::string(BundleManifest::kFileName),
                 manifest.ToJson());
}

std::string BundleWriter::IndexJson() const { return "{}"; }
std::string BundleWriter::Validate() const { return {}; }

bool BundleWriter::Write(const std::filesystem::path&, std::string& error) const {
    error = "not implemented";
    return false;
}

} // namespace lumbera
