/*
 * Converts between bundle.json text and a BundleIndex. Parse checks values as it reads them; a
 * JsonError thrown at any depth reaches its one catch and becomes the error text, so no partial
 * index gets out. References from sprites to textures are checked in a second pass, when all names
 * are known.
 */
#include "engine/bundle/BundleIndex.h"

#include "engine/core/JsonReader.h"

#include <cmath>
#include <set>
#include <utility>

namespace lumbera {

namespace {

// Whole numbers are written as integers so indexes read as they were written.
nlohmann::ordered_json Number(float v) {
    double d = v;
    // Casting NaN, infinity or a value beyond int64_t is undefined, so such values stay doubles.
    // 12.0 is written as 12, 0.5 as 0.5.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return int64_t(d);
    return d;
}

// The type decides which fields are required: a sprite needs texture and rect, while a missing
// pivot or border keeps its default; other kinds need a non-empty file.
BundleIndexEntry ParseEntry(const JsonAt& at) {
    at.ExpectObject();
    BundleIndexEntry e;
    e.name = at["name"].String();
    if (e.name.empty()) at["name"].Fail("empty asset name");
    std::string type = at["type"].String();
    auto kind = AssetKindFromName(type);
    // Fail must throw here, as kind is dereferenced next.
    if (!kind) at["type"].Fail("unknown asset type '" + type + "'");
    e.kind = *kind;
    if (e.kind == AssetKind::Sprite) {
        e.texture = at["texture"].String();
        auto r = at["rect"].Floats(4);
        e.rect = Rect{r[0], r[1], r[2], r[3]};
        if (at.Has("pivot")) {
            auto p = at["pivot"].Floats(2);
            e.pivot = {p[0], p[1]};
        }
        if (at.Has("border")) {
            auto b = at["border"].Floats(4);
            e.border = {b[0], b[1], b[2], b[3]};
        }
    } else {
        e.file = at["file"].String();
        if (e.file.empty()) at["file"].Fail("empty file name");
    }
    return e;
}

} // namespace

std::optional<BundleIndex> BundleIndex::Parse(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        int64_t format = root["format"].Integer();
        if (format != kFormat) root["format"].Fail("unsupported bundle format " + std::to_string(format));
        BundleIndex index;
        index.name = root["name"].String();
        JsonAt assets = root["assets"];
        assets.ExpectArray();
        // Keyed by name and kind, so a texture and a sprite may both be called "icon", but two
        // textures may not.
        std::set<std::pair<std::string, AssetKind>> seen;
        for (size_t i = 0; i < assets.Size(); ++i) {
            BundleIndexEntry e = ParseEntry(assets[i]);
            if (!seen.emplace(e.name, e.kind).second)
                assets[i].Fail("a second " + std::string(AssetKindName(e.kind)) + " '" + e.name + "'");
            index.assets.push_back(std::move(e));
        }
        // A sprite may be listed before its texture, so this waits for the full set. Each JSON
        // element added exactly one entry, so i indexes both lists alike.
        for (size_t i = 0; i < index.assets.size(); ++i) {
            const BundleIndexEntry& e = index.assets[i];
            if (e.kind == AssetKind::Sprite && !seen.count({e.texture, AssetKind::Texture}))
                assets[i]["texture"].Fail("no texture '" + e.texture + "' in the bundle");
        }
        return index;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string BundleIndex::ToJson() const {
    // ordered_json keeps insertion order, so the order of the assignments below is the order in
    // the file.
    nlohmann::ordered_json doc;
    doc["format"] = kFormat;
    doc["name"] = name;
    doc["assets"] = nlohmann::ordered_json::array();
    for (const BundleIndexEntry& e : assets) {
        nlohmann::ordered_json a;
        a["name"] = e.name;
        a["type"] = std::string(AssetKindName(e.kind));
        if (e.kind == AssetKind::Sprite) {
            a["texture"] = e.texture;
            a["rect"] = {Number(e.rect.x), Number(e.rect.y), Number(e.rect.width), Number(e.rect.height)};
            a["pivot"] = {Number(e.pivot.x), Number(e.pivot.y)};
            // Left out when none, so bundles of sprites without borders keep their bytes.
            if (e.border != glm::vec4(0.0f))
                a["border"] = {Number(e.border.x), Number(e.border.y), Number(e.border.z), Number(e.border.w)};
        } else {
            a["file"] = e.file;
        }
        doc["assets"].push_back(std::move(a));
    }
    return doc.dump(2) + "\n";
}

} // namespace lumbera
