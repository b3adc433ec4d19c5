#pragma once

#include "engine/bundle/AssetKind.h"
#include "engine/bundle/TemplateAssetLinks.h"
#include "engine/scene/RectTransform.h"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>

namespace lumbera {

class Asset;
class Engine;
class Sprite;
class Texture;

// Which asset a load is about, for its one line of failure.
struct AssetOrigin {
    AssetKind kind = AssetKind::Text;
    std::string name;  // the asset's name ("Window"; for built-in resources its path "UI/Window")
    std::string where; // "bundle 'ui/login'", "the built-in resources"
    std::string file;  // the file it is read from; empty for a sprite

    // "Template 'Window' in bundle 'ui/login'": how a template names itself in its messages.
    std::string TemplateName() const;
    // Templates: "<TemplateName>: <why>"; others: "Failed to load <kind> '<name>' from <where> (<file>): <why>".
    std::string Failure(std::string_view why) const;
};

// Makes the asset a content file holds (any kind but Sprite): decodes images, parses templates and manifests
// (a template's asset references are found through own and OtherBundleAssets), opens fonts, keeps texts, bytes
// and sounds as they are. assetName is the name the asset gets. Null with error (why).
Asset* MakeFileAsset(Engine& engine, const AssetOrigin& origin, std::string assetName, std::string bytes,
                     std::string& error, const OwnAssetLookup& own = {});

// A sprite of texture; null with error when the rectangle does not lie inside it or the border does not fit
// the rectangle.
Sprite* MakeSprite(Engine& engine, std::string name, Texture& texture, const Rect& rect, glm::vec2 pivot,
                   glm::vec4 border, std::string& error);

} // namespace lumbera
