#pragma once

#include "engine/bundle/AssetKind.h"
#include "engine/scene/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// One asset of a bundle index. Sprites have no file: they name a texture of the same bundle, a rectangle in
// its pixels ([x, y, w, h], see Sprite), a pivot and a border (left, bottom, right, top; written only when
// it has one).
struct BundleIndexEntry {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::string file;
    std::string texture;
    Rect rect;
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec4 border{0, 0, 0, 0};
};

// bundle.json: {"format": 1, "name": "<bundle name>", "assets": [...]}.
struct BundleIndex {
    static constexpr int kFormat = 1;
    static constexpr std::string_view kFileName = "bundle.json";

    std::string name;
    std::vector<BundleIndexEntry> assets;

    // Null with error ("/assets/3/type: unknown asset type 'mesh'") on bad JSON, another format or a bad shape.
    static std::optional<BundleIndex> Parse(std::string_view json, std::string& error);
    // Stable text: the same index gives the same bytes.
    std::string ToJson() const;
};

} // namespace lumbera
