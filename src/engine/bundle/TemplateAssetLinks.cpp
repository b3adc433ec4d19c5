/*
 * Turns the asset references in templates into assets. FindTemplateAsset makes the choice: a
 * reference without a bundle goes to the template's own lookup, one with a bundle to the engine's
 * OtherBundleAssets. Linking runs it over a whole parsed template and logs what is missing, while
 * the installed finder runs it for a single reference later and drops the reason.
 */
#include "engine/bundle/TemplateAssetLinks.h"

#include "engine/bundle/AssetFactory.h"
#include "engine/bundle/AssetKind.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"

namespace lumbera {

std::string AssetWord(const TypeInfo& type) {
    return &type == &Asset::StaticType() ? "asset" : std::string(TypeKindName(type));
}

Asset* FindTemplateAsset(Engine& engine, const TemplateRef& ref, const OwnAssetLookup& own, std::string_view ownWhere,
                         std::string& why) {
    const TypeInfo& type = ref.assetType ? *ref.assetType : Asset::StaticType();
    const std::string what = AssetWord(type) + " '" + ref.asset + "'";
    if (ref.bundle.empty()) {
        // An empty own counts as finding nothing, since calling an empty std::function would
        // throw.
        if (Asset* found = own ? own(ref.asset, type) : nullptr) return found;
        why = "no " + what + " in " + std::string(ownWhere);
        return nullptr;
    }
    const std::string bundle = "bundle '" + ref.bundle + "'";
    const auto* others = engine.FindSingleton<OtherBundleAssets>();
    if (!others || !others->load) {
        why = "no " + what + " in " + bundle + ": nothing opens other bundles in this engine";
        return nullptr;
    }
    if (Asset* found = others->load(ref.bundle, ref.asset, type)) return found;
    why = "no " + what + " in " + bundle;
    return nullptr;
}

void LinkTemplateAssets(Engine& engine, const AssetOrigin& origin, TemplateNode& root, const OwnAssetLookup& own) {
    ForEachAssetRef(root, [&](TemplateRef& ref) {
        std::string why;
        Asset* found = FindTemplateAsset(engine, ref, own, origin.where, why);
        // Stores the object's id rather than a pointer, and overwrites any earlier value with an
        // empty one when nothing is found.
        ref.resolved = found ? ObjectRefValue{found->Id()} : ObjectRefValue{};
        if (!found)
            engine.GetLog().Warning(origin.TemplateName() + ": " + ref.where + ": " + why + "; the field stays empty");
    });
}

void SetTemplateAssetFinder(Engine& engine, ObjectTemplate& tpl, const AssetOrigin& origin, OwnAssetLookup own) {
    // where and own are kept by value because the finder outlives this call; engine is held by
    // reference and must outlive the finder.
    tpl.SetAssetFinder([&engine, where = origin.where, own = std::move(own)](const TemplateRef& ref) {
        std::string why;
        return FindTemplateAsset(engine, ref, own, where, why);
    });
}

} // namespace lumbera
