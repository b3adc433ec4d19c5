#pragma once

#include "engine/template/TemplateNode.h"

#include <functional>
#include <string>
#include <string_view>

namespace lumbera {

class Asset;
class Engine;
class ObjectTemplate;
struct AssetOrigin;
struct TypeInfo;

// How templates reach assets of other bundles ({"asset": "Icon", "bundle": "ui/icons"}): whoever opens
// bundles by name (the resource manager) sets `load`; unset, such references stay empty. One per engine:
// engine.Singleton<OtherBundleAssets>().
struct OtherBundleAssets {
    std::function<Asset*(std::string_view bundle, std::string_view asset, const TypeInfo& type)> load;
};

// Where a template's asset references without a bundle look: the asset of that name and class (or a class
// derived from it) in the template's own bundle or folder, or null.
using OwnAssetLookup = std::function<Asset*(std::string_view asset, const TypeInfo& type)>;

// The asset a reference names (own for references without a bundle), or null with why set ("no font 'Title' in
// bundle 'ui/fonts'").
Asset* FindTemplateAsset(Engine& engine, const TemplateRef& ref, const OwnAssetLookup& own, std::string_view ownWhere,
                         std::string& why);

// Resolves every asset reference of a template just parsed from origin. A reference that finds nothing stays
// empty, with one warning ("Template 'Window' in bundle 'ui/login': /components/0/fields/font: no font 'Title'
// in bundle 'ui/fonts'; the field stays empty"): content that lost an asset still opens.
void LinkTemplateAssets(Engine& engine, const AssetOrigin& origin, TemplateNode& root, const OwnAssetLookup& own);
// The template's finder for references whose asset was destroyed after the load.
void SetTemplateAssetFinder(Engine& engine, ObjectTemplate& tpl, const AssetOrigin& origin, OwnAssetLookup own);

// How messages name what a reference wants: "font", "sprite", "asset" for any.
std::string AssetWord(const TypeInfo& type);

} // namespace lumbera
