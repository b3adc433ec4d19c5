#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

struct TypeInfo;

// The asset types a bundle index ("type" of an entry) and the built-in resources know.
enum class AssetKind {
    Template,
    Texture,
    Sprite,
    Text,
    Bytes,
    Audio,
    Font,
    Manifest,
    Mesh,
    Material,
    AnimationClip,
    AnimatorController,
    Skeleton,
    Terrain,
};

// The index name of a kind ("template", "texture", "sprite", "text", "bytes", "audio", "font", "manifest", "mesh",
// "material", "animationclip", "animatorcontroller",
// "skeleton", "terrain").
std::string_view AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);
// The engine class a kind loads as (text and bytes are both TextAsset).
const TypeInfo& AssetKindType(AssetKind kind);
// How messages name an asset class: the name of the first kind that loads as it ("template", "text"), else
// the class's own name.
std::string_view TypeKindName(const TypeInfo& type);

// How a content file becomes assets, by its file name (no folders): "X.template.json" → template "X",
// "X.png|jpg|jpeg" → texture "X" (and its sprites), "X.sprites.json" → the sprite list of texture "X",
// "X.txt|json|lua|xml|csv" → text "X", "X.bytes" → bytes "X", "X.wav|ogg|mp3" → audio "X", "X.ttf|otf" → font "X",
// "X.mesh.json" → mesh "X", "X.mat.json" → material "X", "X.anim.json" → animation clip "X",
// "X.controller.json" → animator controller "X", "X.skeleton.json" → skeleton data "X", "X.terrain.json" → terrain data
// "X", "X.gltf|glb|fbx|obj" → the model "X" (its template "X", and the meshes, materials and clips the packer
// imports from it), "X.proto" → bytes "X" (the schema compiled to a descriptor set). Extensions compare without
// case. Hidden files ("." first) and anything else give nullopt.
struct ContentFile {
    std::string assetName;
    AssetKind kind = AssetKind::Text;
    bool spriteSheet = false; // "X.sprites.json": kind is Sprite, assetName is the texture "X"
    bool model = false;       // a model file: kind is Template, the model's node tree
    bool protoSchema = false; // "X.proto": kind is Bytes, the packer stores the compiled descriptor set
};
std::optional<ContentFile> ClassifyContentFile(std::string_view fileName);

} // namespace lumbera
