/*
 * Turns the bytes of a content file into an engine asset: MakeFileAsset switches on the origin's
 * kind, has the bytes parsed or decoded and creates the asset. Content that cannot be parsed gives
 * null with error set, while a reference inside a material, animation clip, controller or skeleton
 * that finds nothing only logs a warning. For the last three, references are resolved in the
 * parsed data before it is moved into the asset. Sprites take the other entry, MakeSprite, which
 * works on a texture that is already loaded.
 */
#include "engine/bundle/AssetFactory.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TerrainData.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/TemplateAssetLinks.h"
#include "engine/core/JsonReader.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/template/TemplateParser.h"

#include <filesystem>
#include <span>

namespace lumbera {

namespace {
// std::to_string writes six decimals, so trailing zeros are cut and then a point left at the end:
// 12.5 goes from "12.500000" to "12.5", and 64 from "64.000000" through "64." to "64".
std::string RectText(const Rect& r) {
    auto n = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return "[" + n(r.x) + ", " + n(r.y) + ", " + n(r.width) + ", " + n(r.height) + "]";
}

// A material's textures are found as a template's asset references are; one that finds nothing leaves the
// property unset with one warning, so content that lost a texture still draws.
Material* MakeMaterial(Engine& engine, const AssetOrigin& origin, std::string assetName, const std::string& bytes,
                       std::string& error, const OwnAssetLookup& own) {
    auto data = ParseMaterialJson(bytes, error);
    if (!data) return nullptr;
    // The asset is created before its textures are looked up because SetTexture works on the
    // finished material. From here on the result is not null, whatever the lookups find.
    auto* material = engine.CreateAsset<Material>(std::move(assetName), data->shader);
    material->Values() = std::move(data->values);
    for (const MaterialTextureRef& t : data->textures) {
        TemplateRef ref;
        ref.asset = t.asset;
        ref.bundle = t.bundle;
        // The static_cast below relies on the lookup returning nothing but this type.
        ref.assetType = &Texture::StaticType();
        ref.where = t.where;
        std::string why;
        Asset* found = FindTemplateAsset(engine, ref, own, origin.where, why);
        if (found)
            material->SetTexture(t.property, static_cast<Texture*>(found));
        else
            engine.GetLog().Warning("Material '" + origin.name + "' in " + origin.where + ": " + t.where + ": " + why +
                                    "; the texture stays unset");
    }
    return material;
}
// The asset a content file names by {"asset", "bundle"}, found as a template's references are; null with one
// warning ("<what> '<name>' in <where>: <path>: <why>; <consequence>").
Asset* FindNamedAsset(Engine& engine, const AssetOrigin& origin, const OwnAssetLookup& own, const TypeInfo& type,
                      const std::string& asset, const std::string& bundle, const std::string& where,
                      std::string_view what, std::string_view consequence) {
    TemplateRef ref;
    ref.asset = asset;
    ref.bundle = bundle;
    ref.assetType = &type;
    ref.where = where;
    // The reason ends up in the warning only. Callers see a null asset and no error, which is how
    // they tell a lost reference from content that does not parse.
    std::string why;
    Asset* found = FindTemplateAsset(engine, ref, own, origin.where, why);
    if (!found)
        engine.GetLog().Warning(std::string(what) + " '" + origin.name + "' in " + origin.where + ": " + where + ": " +
                                why + "; " + std::string(consequence));
    return found;
}

// Resolves the sprite names of each binding in the order of its keys. One element is pushed per
// entry of spriteRefs, found or not, so a lost sprite does not shift the ones after it: with the
// second of three names missing, the third still lands in the third place pushed.
AnimationClip* MakeClip(Engine& engine, const AssetOrigin& origin, std::string assetName, const std::string& bytes,
                        std::string& error, const OwnAssetLookup& own) {
    auto data = ParseAnimationClipJson(bytes, error);
    if (!data) return nullptr;
    for (ClipBinding& b : data->bindings)
        for (const SpriteKeyRef& r : b.spriteRefs)
            b.sprites.push_back(
                Cast<Sprite>(FindNamedAsset(engine, origin, own, Sprite::StaticType(), r.asset, r.bundle, r.where,
                                            "Animation clip", "the key shows no sprite")));
    return engine.CreateAsset<AnimationClip>(std::move(assetName), std::move(*data));
}

// Fills in the clip of each state that names one. A state with an empty clip name is skipped
// without a warning, so only a name that finds nothing is reported. The clips are written through
// references into the parsed layers, which are then moved into the controller.
AnimatorController* MakeController(Engine& engine, const AssetOrigin& origin, std::string assetName,
                                   const std::string& bytes, std::string& error, const OwnAssetLookup& own) {
    auto data = ParseAnimatorControllerJson(bytes, error);
    if (!data) return nullptr;
    for (AnimLayerDef& layer : data->layers)
        for (AnimStateDef& s : layer.states)
            if (!s.clipAsset.empty())
                s.clip = Cast<AnimationClip>(FindNamedAsset(engine, origin, own, AnimationClip::StaticType(),
                                                            s.clipAsset, s.clipBundle, s.clipWhere,
                                                            "Animator controller", "the state plays no clip"));
    return engine.CreateAsset<AnimatorController>(std::move(assetName), std::move(*data));
}

// A skeleton's sprites are found as a template's asset references are; one that finds nothing leaves its
// attachment undrawn with one warning, so content that lost a sprite still plays.
SkeletonData* MakeSkeleton(Engine& engine, const AssetOrigin& origin, std::string assetName, const std::string& bytes,
                           std::string& error, const OwnAssetLookup& own) {
    auto data = ParseSkeletonJson(bytes, error);
    if (!data) return nullptr;
    // The attachment comes by reference, so the sprite is written into the very data that is moved
    // into the asset below.
    data->ForEachAttachment([&](SkeletonRegionAttachment& a) {
        a.sprite = Cast<Sprite>(FindNamedAsset(engine, origin, own, Sprite::StaticType(), a.spriteName, a.spriteBundle,
                                               a.spriteWhere, "Skeleton data", "the attachment is not drawn"));
    });
    return engine.CreateAsset<SkeletonData>(std::move(assetName), std::move(*data));
}

} // namespace

std::string AssetOrigin::TemplateName() const { return "Template '" + name + "' in " + where; }

// A texture 'Icon' from "bundle 'ui'" with file icon.png and the reason "bad data" gives "Failed
// to load texture 'Icon' from bundle 'ui' (icon.png): bad data"; with an empty file the brackets
// are left out.
std::string AssetOrigin::Failure(std::string_view why) const {
    if (kind == AssetKind::Template) return TemplateName() + ": " + std::string(why);
    std::string line = "Failed to load " + std::string(AssetKindName(kind)) + " '" + name + "' from " + where;
    if (!file.empty()) line += " (" + file + ")";
    return line + ": " + std::string(why);
}

Asset* MakeFileAsset(Engine& engine, const AssetOrigin& origin, std::string assetName, std::string bytes,
                     std::string& error, const OwnAssetLookup& own) {
    switch (origin.kind) {
    case AssetKind::Template:
        // ParseTemplate reports bad content by throwing JsonError, while the other parsers return
        // an empty result and fill error. The catch brings templates to the same null with error;
        // an exception of an unrelated type goes on to the caller.
        try {
            TemplateNode root = ParseTemplate(engine.ComponentTypes(), bytes);
            // Must run before the template is created, since root is moved into it there.
            LinkTemplateAssets(engine, origin, root, own);
            auto* tpl =
                engine.CreateAsset<ObjectTemplate>(std::move(assetName), origin.TemplateName(), std::move(root));
            // Needs the finished template, so it can only follow CreateAsset.
            SetTemplateAssetFinder(engine, *tpl, origin, own);
            return tpl;
        } catch (const JsonError& e) {
            error = e.what();
            return nullptr;
        }
    case AssetKind::Texture: {
        // Only a view with the element type the decoder takes; bytes stays alive until Decode has
        // returned.
        auto data = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return Texture::Decode(engine, std::move(assetName), data, error);
    }
    case AssetKind::Text:
    case AssetKind::Bytes:
        return engine.CreateAsset<TextAsset>(std::move(assetName), std::move(bytes));
    case AssetKind::Audio:
        // Only the last part of the path is passed on: "sounds/ui/click.ogg" becomes "click.ogg".
        return engine.CreateAsset<AudioClip>(std::move(assetName),
                                             std::filesystem::path(origin.file).filename().string(), std::move(bytes));
    case AssetKind::Font:
        return Font::Open(engine, std::move(assetName), std::move(bytes), error);
    case AssetKind::Manifest: {
        auto data = BundleManifestData::Parse(bytes, error);
        if (!data) return nullptr;
        return engine.CreateAsset<BundleManifest>(std::move(assetName), std::move(*data));
    }
    case AssetKind::Mesh: {
        auto data = ParseMeshJson(bytes, error);
        if (!data) return nullptr;
        return engine.CreateAsset<Mesh>(std::move(assetName), std::move(*data));
    }
    case AssetKind::Terrain: {
        auto data = ParseTerrainJson(bytes, error);
        if (!data) return nullptr;
        return engine.CreateAsset<TerrainData>(std::move(assetName), std::move(*data));
    }
    case AssetKind::Material:
        return MakeMaterial(engine, origin, std::move(assetName), bytes, error, own);
    case AssetKind::AnimationClip:
        return MakeClip(engine, origin, std::move(assetName), bytes, error, own);
    case AssetKind::AnimatorController:
        return MakeController(engine, origin, std::move(assetName), bytes, error, own);
    case AssetKind::Skeleton:
        return MakeSkeleton(engine, origin, std::move(assetName), bytes, error, own);
    // Leaves the switch for the error below, which a value outside the enum reaches as well. As
    // there is no default case, compilers that check switches over enums can point out a kind
    // added without a case here.
    case AssetKind::Sprite:
        break;
    }
    error = "a sprite has no file of its own";
    return nullptr;
}

Sprite* MakeSprite(Engine& engine, std::string name, Texture& texture, const Rect& rect, glm::vec2 pivot,
                   glm::vec4 border, std::string& error) {
    // The rect is tested against the texture first, because the border is then measured against
    // that rect. Either failure returns before an asset is created, so there is nothing to undo.
    if (!Sprite::RectFits(rect, texture.Width(), texture.Height())) {
        error = "rect " + RectText(rect) + " does not lie inside the texture '" + texture.Name() + "' (" +
                std::to_string(texture.Width()) + " x " + std::to_string(texture.Height()) + ")";
        return nullptr;
    }
    if (!Sprite::BorderFits(border, rect)) {
        error = "border [" + std::to_string(border.x) + ", " + std::to_string(border.y) + ", " +
                std::to_string(border.z) + ", " + std::to_string(border.w) + "] does not fit the sprite's rect " +
                RectText(rect);
        return nullptr;
    }
    return engine.CreateAsset<Sprite>(std::move(name), Ref<Texture>(&texture), rect, pivot, border);
}

} // namespace lumbera
