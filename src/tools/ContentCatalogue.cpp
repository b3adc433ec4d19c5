/*
 * Works out which assets each bundle will hold and answers lookups by bundle, asset name and type.
 * The constructor does all the reading, importing models and parsing sprite lists; the lookups
 * then use only the finished map. Bundle names are folded before a lookup, while asset names must
 * match exactly.
 */
#include "tools/ContentCatalogue.h"
#include "base/CaseFold.h"
#include "base/FileRead.h"

#include "engine/assets/SpriteSheet.h"
#include "engine/core/TypeInfo.h"
#include "tools/ModelImporter.h"
#include "tools/PackError.h"

#include <algorithm>
#include <set>

namespace lumbera {

ContentCatalogue::ContentCatalogue(const std::vector<ContentBundle>& bundles) {
    for (const ContentBundle& bundle : bundles) {
        // Creates the entry even if the bundle turns out to hold no assets, so HasBundle still
        // finds it.
        auto& assets = assets_[bundle.name];
        std::set<std::string> listed; // textures whose sprites a sprite list gives
        for (const ContentAssetFile& file : bundle.files) {
            if (file.kind.model) {
                try {
                    for (const ModelAsset& a : ImportModel(file.path, file.kind.assetName))
                        assets.emplace_back(a.name, a.kind);
                } catch (const PackError&) {
                    assets.emplace_back(file.kind.assetName, file.kind.kind);
                }
                continue;
            }
            if (!file.kind.spriteSheet) {
                assets.emplace_back(file.kind.assetName, file.kind.kind);
                continue;
            }
            // Noted before the list is read, so a list that fails to parse also keeps its image
            // from getting a whole-image sprite below.
            listed.insert(file.kind.assetName);
            std::string error;
            auto text = ReadWholeFile(file.path);
            auto sheet = text ? ParseSpriteSheet(*text, error) : std::nullopt;
            if (sheet)
                for (const SpriteSheetEntry& e : *sheet) assets.emplace_back(e.name, AssetKind::Sprite);
        }
        // Needs a second pass because an image can come before its sprite list: "hero.png" sorts
        // ahead of "hero.sprites.json". An image with no list gets one sprite under its own name.
        for (const ContentAssetFile& file : bundle.files)
            if (file.kind.kind == AssetKind::Texture && !file.kind.spriteSheet && !listed.count(file.kind.assetName))
                assets.emplace_back(file.kind.assetName, AssetKind::Sprite);
    }
}

bool ContentCatalogue::HasBundle(std::string_view bundle) const { return assets_.count(Lower(bundle)) != 0; }

bool ContentCatalogue::Has(std::string_view bundle, std::string_view asset, const TypeInfo& type) const {
    auto it = assets_.find(Lower(bundle));
    if (it == assets_.end()) return false;
    // Several entries may share the name, such as a texture and its sprite, so the search goes on
    // until one also fits the type.
    return std::any_of(it->second.begin(), it->second.end(), [&](const auto& entry) {
        return entry.first == asset && AssetKindType(entry.second).IsA(type);
    });
}

} // namespace lumbera
