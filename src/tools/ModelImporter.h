#pragma once

#include "engine/bundle/AssetKind.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumbera {

// One asset a model file makes, in the bundle's own file form.
struct ModelAsset {
    std::string name; // "X" for the template, "X/<part>" for meshes, materials and clips
    AssetKind kind = AssetKind::Template;
    std::string file; // the path inside the bundle archive
    std::string json; // the file's content (template, mesh, material or clip JSON)
};

// Whether the model's bundle holds a texture of that name (a material's image, by its file name without the
// extension, is used only when it does).
using ModelTextureCheck = std::function<bool(const std::string&)>;

// Reads a model file ("X.gltf", "X.glb", "X.fbx", "X.obj") through the Open Asset Import Library into the assets
// its bundle holds: the template "X" (the model's node tree; each node with a mesh gets a mesh filter and a mesh
// renderer with the mesh's material, several meshes of one node each a child of the mesh's name), a mesh per
// model mesh ("X/<mesh name>", with bone indices, weights and bind poses when it has a skin), a material per
// model material ("X/<material name>", its base colour and, when the bundle has it, its image) and an animation
// clip per model animation ("X/<animation name>": position, Euler rotation and scale curves on the node paths
// below the template's root). A name that is empty or taken by an earlier part of its kind is the part's index
// in the file ("X/mesh2"). Models are turned from their right-handed space into the engine's left-handed one by
// mirroring x. Files the model names (buffers, material libraries) are read only below the model's own folder.
// Throws PackError "Model '<file>': <what failed>" when the file does not import.
std::vector<ModelAsset> ImportModel(const std::filesystem::path& file, const std::string& assetName,
                                    const ModelTextureCheck& hasTexture = {});

} // namespace lumbera
