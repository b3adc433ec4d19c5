#pragma once

#include "engine/scene/Asset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// One bundle of the manifest and every bundle it needs, complete and in load order.
struct BundleManifestEntry {
    std::string name;
    std::vector<std::string> dependencies;
    friend bool operator==(const BundleManifestEntry&, const BundleManifestEntry&) = default;
};

// The content of manifest.json: {"bundles": [{"name", "dependencies"}], "variants": [...]}.
struct BundleManifestData {
    std::vector<BundleManifestEntry> bundles;
    // Bundles whose name has a variant suffix after a "." ("ui/x.hd").
    std::vector<std::string> variants;

    // Null with error ("/bundles/2/name: expected a string") on bad JSON or a bad shape.
    static std::optional<BundleManifestData> Parse(std::string_view json, std::string& error);
    // Stable text: the same data gives the same bytes.
    std::string ToJson() const;
    friend bool operator==(const BundleManifestData&, const BundleManifestData&) = default;
};

// The manifest of all bundles, kept in the manifest bundle.
class BundleManifest : public Asset {
    LUMBERA_TYPE(BundleManifest, Asset)
public:
    // The manifest bundle's file name, the manifest's asset name in it and its file in the archive.
    static constexpr std::string_view kBundleName = "StreamingAssets";
    static constexpr std::string_view kAssetName = "AssetBundleManifest";
    static constexpr std::string_view kFileName = "manifest.json";

    BundleManifest(Engine& engine, std::string name, BundleManifestData data)
        : Asset(engine, std::move(name)), data_(std::move(data)) {}

    // Every bundle's name, in manifest order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The bundles that one needs, as the manifest lists them (complete, in load order); empty when unknown.
    std::vector<std::string> GetAllDependencies(std::string_view bundleName) const;
    // The bundle of that name, else the first whose name matches it without case; null when none does.
    const BundleManifestEntry* Find(std::string_view bundleName) const;
    std::vector<std::string> GetAllAssetBundlesWithVariant() const { return data_.variants; }
    const BundleManifestData& Data() const { return data_; }

private:
    BundleManifestData data_;
};

} // namespace lumbera
