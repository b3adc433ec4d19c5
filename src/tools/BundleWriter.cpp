/*
 * Gathers a bundle's assets in memory and writes them as one zip archive with an index. The Add
 * methods only append, to two vectors that run in step: bytes_[i] belongs to entries_[i]. Nothing
 * is checked until Write, which validates the whole set before it builds the archive, so assets
 * may be added in any order.
 */
#include "tools/BundleWriter.h"

#include "tools/ZipWriter.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <tuple>

namespace lumbera {

void BundleWriter::AddFileAsset(std::string name, AssetKind kind, std::string file, std::string bytes) {
    BundleIndexEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.file = std::move(file);
    entries_.push_back(std::move(e));
    bytes_.push_back(std::move(bytes));
}

void BundleWriter::AddSprite(std::string name, std::string texture, Rect rect, glm::vec2 pivot, glm::vec4 border) {
    BundleIndexEntry e;
    e.name = std::move(name);
    e.kind = AssetKind::Sprite;
    e.texture = std::move(texture);
    e.rect = rect;
    e.pivot = pivot;
    e.border = border;
    entries_.push_back(std::move(e));
    // A sprite has no bytes of its own, but without this empty slot every later asset would be
    // paired with the wrong bytes.
    bytes_.emplace_back();
}

void BundleWriter::AddManifest(const BundleManifestData& manifest) {
    AddFileAsset(std::string(BundleManifest::kAssetName), AssetKind::Manifest, std::string(BundleManifest::kFileName),
                 manifest.ToJson());
}

// Returns the first fault as text, or an empty string when the bundle can be written.
std::string BundleWriter::Validate() const {
    if (name_.empty()) return "the bundle has no name";
    std::set<std::pair<std::string, AssetKind>> assets;
    // The index's own file name counts as taken from the start, so no asset can claim it.
    std::set<std::string> files{std::string(BundleIndex::kFileName)};
    for (const BundleIndexEntry& e : entries_) {
        const std::string what = std::string(AssetKindName(e.kind)) + " '" + e.name + "'";
        if (e.name.empty()) return "an asset of type " + std::string(AssetKindName(e.kind)) + " has no name";
        // The key is name and kind together: a texture "icon" and a sprite "icon" may coexist, two
        // textures "icon" may not.
        if (!assets.emplace(e.name, e.kind).second) return "two assets are the " + what;
        if (e.kind == AssetKind::Sprite) continue;
        if (e.file.empty()) return "the " + what + " has no file";
        if (!files.insert(e.file).second) return "the file '" + e.file + "' of the " + what + " is taken";
    }
    // Runs after the first loop has collected every texture, since a sprite may have been added
    // before its texture.
    for (const BundleIndexEntry& e : entries_)
        if (e.kind == AssetKind::Sprite && !assets.count({e.texture, AssetKind::Texture}))
            return "the sprite '" + e.name + "' names the texture '" + e.texture + "', which is not in the bundle";
    return {};
}

bool BundleWriter::Write(const std::filesystem::path& path, std::string& error) const {
    if (std::string why = Validate(); !why.empty()) {
        error = "Cannot write bundle '" + name_ + "': " + why;
        return false;
    }
    // The index lists assets by name, then kind (a texture before its sprite), whatever order they came in.
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts positions rather than entries, which keeps both vectors in step and unchanged.
    // Validate has ruled out equal pairs of name and kind, so the unstable std::sort still has
    // just one possible result.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::tie(entries_[a].name, entries_[a].kind) < std::tie(entries_[b].name, entries_[b].kind);
    });
    BundleIndex index;
    index.name = name_;
    ZipWriter zip;
    for (size_t i : order) {
        index.assets.push_back(entries_[i]);
        // Sprites appear in the index only; their pixels come from the texture's file.
        if (entries_[i].kind != AssetKind::Sprite) zip.Add(entries_[i].file, bytes_[i]);
    }
    zip.Add(std::string(BundleIndex::kFileName), index.ToJson());
    std::string why;
    if (!zip.Write(path, why)) {
        error = "Cannot write bundle '" + name_ + "': " + why;
        return false;
    }
    return true;
}

} // namespace lumbera
