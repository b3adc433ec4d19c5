/*
 * Reads and writes the manifest's JSON and answers lookups by bundle name. Lookups scan the list
 * in manifest order, so the first of several equal names wins.
 */
#include "engine/bundle/BundleManifest.h"
#include "base/CaseFold.h"

#include "engine/core/JsonReader.h"

namespace lumbera {

namespace {
// Copies a JSON array of strings; another shape raises a JsonError, which Parse catches.
std::vector<std::string> Strings(const JsonAt& at) {
    at.ExpectArray();
    std::vector<std::string> out;
    for (size_t i = 0; i < at.Size(); ++i) out.push_back(at[i].String());
    return out;
}
} // namespace

std::optional<BundleManifestData> BundleManifestData::Parse(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        BundleManifestData data;
        JsonAt bundles = root["bundles"];
        bundles.ExpectArray();
        for (size_t i = 0; i < bundles.Size(); ++i) {
            JsonAt b = bundles[i];
            b.ExpectObject();
            BundleManifestEntry entry;
            entry.name = b["name"].String();
            // Dependencies and variants may be absent and then stay empty; ToJson writes them even
            // so, as empty arrays.
            if (b.Has("dependencies")) entry.dependencies = Strings(b["dependencies"]);
            data.bundles.push_back(std::move(entry));
        }
        if (root.Has("variants")) data.variants = Strings(root["variants"]);
        return data;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string BundleManifestData::ToJson() const {
    nlohmann::ordered_json doc;
    doc["bundles"] = nlohmann::ordered_json::array();
    for (const BundleManifestEntry& b : bundles)
        doc["bundles"].push_back({{"name", b.name}, {"dependencies", b.dependencies}});
    doc["variants"] = variants;
    return doc.dump(2) + "\n";
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& b : data_.bundles) out.push_back(b.name);
    return out;
}

// Two passes let an exact match win over an earlier one that differs in case: with "UI" before
// "ui", asking for "ui" gives the second. The pointer refers into data_ and must not outlive the
// manifest.
const BundleManifestEntry* BundleManifest::Find(std::string_view bundleName) const {
    for (const auto& b : data_.bundles)
        if (b.name == bundleName) return &b;
    for (const auto& b : data_.bundles)
        if (EqualsNoCase(b.name, bundleName)) return &b;
    return nullptr;
}

// Compares names exactly, unlike Find, so a name in different case gives an empty list.
std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundleName) const {
    for (const auto& b : data_.bundles)
        if (b.name == bundleName) return b.dependencies;
    return {};
}

} // namespace lumbera
