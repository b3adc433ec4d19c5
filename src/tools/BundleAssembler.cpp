/*
 * Turns one content bundle's files into a filled BundleWriter plus an asset count, throwing
 * PackError on the first fault found. Assemble drives the work: it first finds the images that
 * terrains consume, then walks the files, where each kind is parsed, compiled or decoded before it
 * is handed to the writer, and lastly cuts sprites from the images whose sizes that walk gathered.
 * The Check methods parse a file and look up the assets it names in the content catalogue, so a
 * dangling name stops the pack. Models go through AddModel, which can add several assets for one
 * file.
 */
#include "tools/BundleAssembler.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/bundle/TemplateAssetLinks.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"
#include "platform_if/FontEngine.h"
#include "platform_if/ImageCodec.h"
#include "tools/ContentCatalogue.h"
#include "tools/ModelImporter.h"
#include "tools/PackError.h"
#include "tools/ProtoSchemaCompiler.h"
#include "tools/TerrainHeightMap.h"

#include <cstring>
#include <map>
#include <set>

namespace lumbera {

namespace {

// Kept from the file walk for the sprite pass: the size bounds the sprite rects, and the path
// names the source when a whole-image sprite clashes with another sprite.
struct ImageSize {
    int width = 0;
    int height = 0;
    std::filesystem::path file;
};

} // namespace

// A reference with no bundle name means the bundle being packed. Lookups go to the catalogue
// rather than to what has been written so far, so neither file order nor bundle order matters.
void BundleAssembler::CheckAssetRefs(const ContentBundle& bundle, const TemplateNode& root,
                                     const std::string& origin) const {
    ForEachAssetRef(root, [&](const TemplateRef& ref) {
        const std::string name = ref.bundle.empty() ? bundle.name : ref.bundle;
        const std::string where = origin + ": " + ref.where + ": ";
        // The bundle is tested before the asset so that the message tells a wrong bundle name from
        // a wrong asset name.
        if (!checks_.catalogue.HasBundle(name)) throw PackError(where + "no bundle '" + name + "' in the content");
        if (!checks_.catalogue.Has(name, ref.asset, *ref.assetType))
            throw PackError(where + "no " + AssetWord(*ref.assetType) + " '" + ref.asset + "' in bundle '" + name +
                            "'");
    });
}

// Parses the material, then requires each texture it names to be in the catalogue as a texture. An
// empty bundle name again stands for the material's own bundle.
void BundleAssembler::CheckMaterial(const ContentBundle& bundle, const ContentAssetFile& file,
                                    const std::string& bytes) const {
    const std::string origin = "Material " + Quoted(file.path);
    std::string error;
    auto data = ParseMaterialJson(bytes, error);
    if (!data) throw PackError(origin + ": " + error);
    for (const MaterialTextureRef& t : data->textures) {
        const std::string name = t.bundle.empty() ? bundle.name : t.bundle;
        const std::string where = origin + ": " + t.where + ": ";
        if (!checks_.catalogue.HasBundle(name)) throw PackError(where + "no bundle '" + name + "' in the content");
        if (!checks_.catalogue.Has(name, t.asset, Texture::StaticType()))
            throw PackError(where + "no texture '" + t.asset + "' in bundle '" + name + "'");
    }
}

// The lookup shared by clips, controllers and skeletons: `origin` names the file and `where` the
// place inside it, and both lead the error text. The type is part of the lookup, so a name that
// exists only as another kind still fails.
void BundleAssembler::CheckNamedAsset(const ContentBundle& bundle, const std::string& origin, const std::string& asset,
                                      const std::string& bundleName, const std::string& where,
                                      const TypeInfo& type) const {
    const std::string name = bundleName.empty() ? bundle.name : bundleName;
    const std::string at = origin + ": " + where + ": ";
    if (!checks_.catalogue.HasBundle(name)) throw PackError(at + "no bundle '" + name + "' in the content");
    if (!checks_.catalogue.Has(name, asset, type))
        throw PackError(at + "no " + AssetWord(type) + " '" + asset + "' in bundle '" + name + "'");
}

// Only sprite keys name other assets here, so the remaining bindings need no more than a
// successful parse.
void BundleAssembler::CheckAnimationClip(const ContentBundle& bundle, const ContentAssetFile& file,
                                         const std::string& bytes) const {
    const std::string origin = "Animation clip " + Quoted(file.path);
    std::string error;
    auto data = ParseAnimationClipJson(bytes, error);
    if (!data) throw PackError(origin + ": " + error);
    for (const ClipBinding& b : data->bindings)
        for (const SpriteKeyRef& r : b.spriteRefs)
            CheckNamedAsset(bundle, origin, r.asset, r.bundle, r.where, Sprite::StaticType());
}

void BundleAssembler::CheckAnimatorController(const ContentBundle& bundle, const ContentAssetFile& file,
                                              const std::string& bytes) const {
    const std::string origin = "Animator controller " + Quoted(file.path);
    std::string error;
    auto data = ParseAnimatorControllerJson(bytes, error);
    if (!data) throw PackError(origin + ": " + error);
    // A state may have no clip; an empty clip name is skipped rather than looked up, as the lookup
    // would reject it.
    for (const AnimLayerDef& layer : data->layers)
        for (const AnimStateDef& s : layer.states)
            if (!s.clipAsset.empty())
                CheckNamedAsset(bundle, origin, s.clipAsset, s.clipBundle, s.clipWhere, AnimationClip::StaticType());
}

void BundleAssembler::CheckSkeleton(const ContentBundle& bundle, const ContentAssetFile& file,
                                    const std::string& bytes) const {
    const std::string origin = "Skeleton " + Quoted(file.path);
    std::string error;
    auto data = ParseSkeletonJson(bytes, error);
    if (!data) throw PackError(origin + ": " + error);
    data->ForEachAttachment([&](const SkeletonRegionAttachment& a) {
        CheckNamedAsset(bundle, origin, a.spriteName, a.spriteBundle, a.spriteWhere, Sprite::StaticType());
    });
}

// Imports a model and writes each asset made from it, returning how many there were so that
// Assemble can add them to its count.
size_t BundleAssembler::AddModel(const ContentBundle& bundle, const ContentAssetFile& file,
                                 BundleWriter& writer) const {
    // Lets the importer ask whether a texture exists, in this bundle only: a texture of the same
    // name in another bundle does not count.
    const auto hasTexture = [&](const std::string& name) {
        return checks_.catalogue.Has(bundle.name, name, Texture::StaticType());
    };
    std::vector<ModelAsset> assets = ImportModel(file.path, file.kind.assetName, hasTexture);
    // What the import made is checked as the loaders will read it, so a fault shows here rather than at load.
    const std::string origin = "Model " + Quoted(file.path) + ": ";
    for (ModelAsset& a : assets) {
        std::string error;
        bool ok = true;
        // Parsing a template creates an object in the engine. It is wanted only as proof that the
        // JSON loads, so it is destroyed at once and the JSON itself is packed.
        if (a.kind == AssetKind::Template) {
            ObjectTemplate* parsed = ObjectTemplate::Parse(engine_, a.name, origin + "template", a.json, error);
            ok = parsed != nullptr;
            if (parsed) engine_.DestroyImmediate(parsed);
        } else if (a.kind == AssetKind::Mesh) {
            ok = ParseMeshJson(a.json, error).has_value();
        } else if (a.kind == AssetKind::Material) {
            ok = ParseMaterialJson(a.json, error).has_value();
        } else if (a.kind == AssetKind::AnimationClip) {
            ok = ParseAnimationClipJson(a.json, error).has_value();
        }
        if (!ok) throw PackError(origin + AssetWord(AssetKindType(a.kind)) + " '" + a.name + "': " + error);
        // The strings are moved out, so this must stay after the check and its message, which
        // still read them. The vector keeps its emptied elements, so its size is still the right
        // count below.
        writer.AddFileAsset(std::move(a.name), a.kind, std::move(a.file), std::move(a.json));
    }
    return assets.size();
}

AssembledBundle BundleAssembler::Assemble(const ContentBundle& bundle) const {
    AssembledBundle out{BundleWriter(bundle.name), 0};
    std::map<std::string, ImageSize> images;               // texture name → size, for the sprites
    std::map<std::string, const ContentAssetFile*> sheets; // texture name → its sprite list
    std::map<std::string, std::string> spriteFrom;         // sprite name → the file it came from

    // Sprite names must be unique in the whole bundle, across lists and whole images. A failed
    // emplace leaves the first entry in place, so the message can name both sources: if hero.png
    // has no list and another image's list has an entry "hero", the second one made throws.
    auto addSprite = [&](const std::string& name, const std::string& texture, const Rect& rect, glm::vec2 pivot,
                         glm::vec4 border, const std::filesystem::path& from) {
        auto [it, fresh] = spriteFrom.emplace(name, from.string());
        if (!fresh) {
            throw PackError("Sprite '" + name + "' of bundle '" + bundle.name + "' is made twice, by '" + it->second +
                            "' and " + Quoted(from));
        }
        out.writer.AddSprite(name, texture, rect, pivot, border);
        ++out.assets;
    };

    // Images a terrain of the bundle takes its heights from are read with the terrain, not packed as textures.
    std::set<std::filesystem::path> heightMaps;
    // A pass of its own, because an image may come before its terrain in the file list and would
    // otherwise already be packed as a texture.
    for (const auto& file : bundle.files)
        if (file.kind.kind == AssetKind::Terrain)
            if (auto map = TerrainHeightMapFile(file.path, ReadPackFile(file.path, "content file")))
                heightMaps.insert(*map);

    for (const auto& file : bundle.files) {
        // Paths in the set are compared as text, not resolved on disk, so the path is normalised
        // first: "maps/./hills.png" becomes "maps/hills.png".
        if (file.kind.kind == AssetKind::Texture && heightMaps.count(file.path.lexically_normal())) continue;
        if (file.kind.spriteSheet) {
            // The list is not packed itself, only remembered under its texture's name until the
            // image size is known. The pointer leads into bundle.files, which stays unchanged
            // during the call.
            sheets.emplace(file.kind.assetName, &file);
            continue;
        }
        if (file.kind.model) {
            out.assets += AddModel(bundle, file, out.writer);
            continue;
        }
        const std::string& name = file.kind.assetName;
        if (file.kind.protoSchema) {
            // The archive holds the compiled set, not the schema's text, under a name that says so.
            out.writer.AddFileAsset(name, AssetKind::Bytes,
                                    std::filesystem::path(file.fileName).replace_extension(".pb").string(),
                                    CompileProtoSchema(checks_.contentRoot, file.path));
            ++out.assets;
            continue;
        }
        std::string bytes = ReadPackFile(file.path, "content file");
        if (file.kind.kind == AssetKind::Template) {
            std::string origin = "Template '" + name + "' in bundle '" + bundle.name + "' (" + file.path.string() + ")";
            std::string error;
            ObjectTemplate* parsed = ObjectTemplate::Parse(engine_, name, origin, bytes, error);
            if (!parsed) throw PackError(error);
            // The parsed object belongs to the engine and has no owner here, so it must be
            // destroyed on both paths, including when a bad reference throws.
            try {
                CheckAssetRefs(bundle, parsed->Root(), origin);
            } catch (...) {
                engine_.DestroyImmediate(parsed);
                throw;
            }
            engine_.DestroyImmediate(parsed);
        } else if (file.kind.kind == AssetKind::Font) {
            std::string error;
            if (!checks_.fonts.Open(bytes, error)) throw PackError("Font " + Quoted(file.path) + ": " + error);
        } else if (file.kind.kind == AssetKind::Texture) {
            // Decoding proves the image readable and gives its size; the pixels are dropped and
            // the file's original bytes are packed.
            auto decoded =
                checks_.codec.Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            if (!decoded.Ok()) throw PackError("Image " + Quoted(file.path) + ": " + decoded.error);
            images[name] = {decoded.image.width, decoded.image.height, file.path};
        } else if (file.kind.kind == AssetKind::Mesh) {
            std::string error;
            if (!ParseMeshJson(bytes, error)) throw PackError("Mesh " + Quoted(file.path) + ": " + error);
        } else if (file.kind.kind == AssetKind::Terrain) {
            // Unlike the other branches here, this one replaces the bytes: the packed form goes to
            // the writer, not the file's text.
            bytes = PackTerrainFile(file.path, std::move(bytes), checks_.codec);
        } else if (file.kind.kind == AssetKind::Material) {
            CheckMaterial(bundle, file, bytes);
        } else if (file.kind.kind == AssetKind::AnimationClip) {
            CheckAnimationClip(bundle, file, bytes);
        } else if (file.kind.kind == AssetKind::AnimatorController) {
            CheckAnimatorController(bundle, file, bytes);
        } else if (file.kind.kind == AssetKind::Skeleton) {
            CheckSkeleton(bundle, file, bytes);
        }
        // Kinds without a branch above arrive here with their bytes as read. The move comes last
        // because the checks needed the bytes.
        out.writer.AddFileAsset(name, file.kind.kind, file.fileName, std::move(bytes));
        ++out.assets;
    }

    // Sprites once every image's size is known: a listed image gets its list, any other one whole sprite.
    for (const auto& [texture, size] : images) {
        auto sheet = sheets.find(texture);
        if (sheet == sheets.end()) {
            // A 64 x 32 image without a list gives one sprite named like its texture, with rect 0,
            // 0, 64, 32, a centred pivot and no border.
            addSprite(texture, texture, Rect{0, 0, float(size.width), float(size.height)}, {0.5f, 0.5f}, {0, 0, 0, 0},
                      size.file);
            continue;
        }
        const auto& path = sheet->second->path;
        std::string error;
        auto entries = ParseSpriteSheet(ReadPackFile(path, "content file"), error);
        if (!entries) throw PackError("Sprite list " + Quoted(path) + ": " + error);
        for (size_t i = 0; i < entries->size(); ++i) {
            const SpriteSheetEntry& e = (*entries)[i];
            // Checked against the decoded size, before the sprite is added. The index in the
            // message counts from zero, so a bad third entry is reported as /sprites/2/rect.
            if (!Sprite::RectFits(e.rect, size.width, size.height)) {
                throw PackError("Sprite list " + Quoted(path) + ": /sprites/" + std::to_string(i) +
                                "/rect: lies outside the " + std::to_string(size.width) + " x " +
                                std::to_string(size.height) + " image or is empty");
            }
            addSprite(e.name, texture, e.rect, e.pivot, e.border, path);
        }
    }
    return out;
}

} // namespace lumbera
