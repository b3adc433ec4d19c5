/*
 * Translates between asset kinds, their index names, their engine classes and the file names of
 * content, mostly by walking small constant tables. The order of rows carries meaning, because
 * both TypeKindName and ClassifyContentFile return the first match. A new kind needs a row in
 * kNames and a case in AssetKindType; without them it is named "unknown" and typed as a plain
 * Asset.
 */
#include "engine/bundle/AssetKind.h"
#include "base/CaseFold.h"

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
#include "engine/template/ObjectTemplate.h"

#include <algorithm>
#include <array>

namespace lumbera {

namespace {
// Text has to stand before Bytes: both load as TextAsset, and TypeKindName names that class by the
// first row that fits, "text". The count must be raised with each added row; a count larger than
// the rows would fill up with Template under an empty name.
constexpr std::array<std::pair<AssetKind, std::string_view>, 14> kNames{{
    {AssetKind::Template, "template"},
    {AssetKind::Texture, "texture"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::Text, "text"},
    {AssetKind::Bytes, "bytes"},
    {AssetKind::Audio, "audio"},
    {AssetKind::Font, "font"},
    {AssetKind::Manifest, "manifest"},
    {AssetKind::Mesh, "mesh"},
    {AssetKind::Material, "material"},
    {AssetKind::AnimationClip, "animationclip"},
    {AssetKind::AnimatorController, "animatorcontroller"},
    {AssetKind::Skeleton, "skeleton"},
    {AssetKind::Terrain, "terrain"},
}};

// The size test is strict, so something must stand before the suffix: "a.png" ends with ".png"
// here, but ".png" alone does not.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
} // namespace

std::string_view AssetKindName(AssetKind kind) {
    for (const auto& [k, name] : kNames)
        if (k == kind) return name;
    return "unknown";
}

std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    for (const auto& [k, n] : kNames)
        if (n == name) return k;
    return std::nullopt;
}

const TypeInfo& AssetKindType(AssetKind kind) {
    switch (kind) {
    case AssetKind::Template:
        return ObjectTemplate::StaticType();
    case AssetKind::Texture:
        return Texture::StaticType();
    case AssetKind::Sprite:
        return Sprite::StaticType();
    case AssetKind::Text:
    case AssetKind::Bytes:
        return TextAsset::StaticType();
    case AssetKind::Audio:
        return AudioClip::StaticType();
    case AssetKind::Font:
        return Font::StaticType();
    case AssetKind::Manifest:
        return BundleManifest::StaticType();
    case AssetKind::Mesh:
        return Mesh::StaticType();
    case AssetKind::Material:
        return Material::StaticType();
    case AssetKind::AnimationClip:
        return AnimationClip::StaticType();
    case AssetKind::AnimatorController:
        return AnimatorController::StaticType();
    case AssetKind::Skeleton:
        return SkeletonData::StaticType();
    case AssetKind::Terrain:
        return TerrainData::StaticType();
    }
    return Asset::StaticType();
}

std::string_view TypeKindName(const TypeInfo& type) {
    // Type infos are compared by address, so only the exact class matches; a class derived from
    // Texture is named by its own type name.
    for (const auto& [kind, name] : kNames)
        if (&AssetKindType(kind) == &type) return name;
    return type.name;
}

std::optional<ContentFile> ClassifyContentFile(std::string_view fileName) {
    // The empty test comes first because front() on an empty view is undefined.
    if (fileName.empty() || fileName.front() == '.') return std::nullopt;
    const std::string lower = Lower(fileName);
    // Compound suffixes first: "X.template.json" is a template, not the text "X.template".
    struct Suffix {
        std::string_view suffix;
        AssetKind kind;
        bool sheet;
        bool model = false;
        bool protoSchema = false;
    };
    // A row that leaves out the last flags gets false for them. A new compound suffix ending in
    // ".json" must go above the ".json" row, or the search stops there and takes the file for a
    // text.
    static constexpr std::array<Suffix, 27> kSuffixes{{
        {".template.json", AssetKind::Template, false},
        {".mesh.json", AssetKind::Mesh, false},
        {".mat.json", AssetKind::Material, false},
        {".anim.json", AssetKind::AnimationClip, false},
        {".controller.json", AssetKind::AnimatorController, false},
        {".skeleton.json", AssetKind::Skeleton, false},
        {".terrain.json", AssetKind::Terrain, false},
        {".sprites.json", AssetKind::Sprite, true},
        {".png", AssetKind::Texture, false},
        {".jpg", AssetKind::Texture, false},
        {".jpeg", AssetKind::Texture, false},
        {".txt", AssetKind::Text, false},
        {".json", AssetKind::Text, false},
        {".lua", AssetKind::Text, false},
        {".xml", AssetKind::Text, false},
        {".csv", AssetKind::Text, false},
        {".bytes", AssetKind::Bytes, false},
        {".wav", AssetKind::Audio, false},
        {".ogg", AssetKind::Audio, false},
        {".mp3", AssetKind::Audio, false},
        {".ttf", AssetKind::Font, false},
        {".otf", AssetKind::Font, false},
        {".gltf", AssetKind::Template, false, true},
        {".glb", AssetKind::Template, false, true},
        {".fbx", AssetKind::Template, false, true},
        {".obj", AssetKind::Template, false, true},
        {".proto", AssetKind::Bytes, false, false, true},
    }};
    for (const Suffix& s : kSuffixes) {
        if (!EndsWith(lower, s.suffix)) continue;
        // Matching uses the lowercase copy, but the name is cut from the original to keep its
        // case: "Hero.PNG" gives "Hero". This counts on Lower keeping the length, since the suffix
        // size is taken off fileName.
        return ContentFile{std::string(fileName.substr(0, fileName.size() - s.suffix.size())), s.kind, s.sheet, s.model,
                           s.protoSchema};
    }
    return std::nullopt;
}

} // namespace lumbera
