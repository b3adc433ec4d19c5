#pragma once

#include "engine/bundle/AssetKind.h"
#include "engine/bundle/BundleIndex.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/scene/RectTransform.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumbera {

// Writes a bundle file: a zip archive with the "bundle.json" index and the asset files. The output depends on
// the input only: entries sorted by name, every modification time 2020-01-01 00:00:00, fixed attributes and
// compression, an index with stable formatting. Writing the same assets twice gives identical bytes.
class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName) : name_(std::move(bundleName)) {}

    // An asset stored in a file of the archive (every kind but Sprite). file is the path inside the archive.
    void AddFileAsset(std::string name, AssetKind kind, std::string file, std::string bytes);
    // A sprite of the texture asset of that name in the same bundle.
    void AddSprite(std::string name, std::string texture, Rect rect, glm::vec2 pivot = {0.5f, 0.5f},
                   glm::vec4 border = {0, 0, 0, 0});
    // The manifest asset (BundleManifest::kAssetName in BundleManifest::kFileName).
    void AddManifest(const BundleManifestData& manifest);

    // Writes the archive to path (folders made as needed; written beside it, then moved into place). The index
    // lists the assets sorted by name, then type (a texture before its sprite). False, with error set, on bad
    // input (two assets of one name and type, two files of one path, a sprite of a texture that is not in the
    // bundle, an empty name) or a write failure; no file is left then.
    bool Write(const std::filesystem::path& path, std::string& error) const;

    const std::string& Name() const { return name_; }

private:
    std::string Validate() const;

    std::string name_;
    std::vector<BundleIndexEntry> entries_;
    std::vector<std::string> bytes_; // per entry; empty for sprites
};

} // namespace lumbera
