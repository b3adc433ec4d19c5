/*
 * Turns a model file into engine assets: one template for the object tree, plus its materials,
 * meshes and animation clips. ImportModel lets Assimp read the file through ModelFolderIO and
 * hands the scene to ModelReader. The reader gathers part names and node paths first, because the
 * tree and the clips refer to other parts by them. Points, rotations and bind matrices pass
 * through the Mirror functions on the way; all three must flip the same axis, or skins and clips
 * would no longer fit their meshes. A runtime_error from the reader leaves ImportModel as a
 * PackError that names the model.
 */
#include "tools/ModelImporter.h"

#include "engine/assets/Mesh.h"
#include "engine/scene/Transform.h"
#include "tools/PackCommand.h"
#include "tools/PackError.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace lumbera {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Reads only files below one folder, and writes none: a model names its buffers and material libraries by
// paths of its own, which must not lead the packer elsewhere on the machine.
class ModelFolderIO : public Assimp::DefaultIOSystem {
public:
    explicit ModelFolderIO(fs::path folder) : folder_(std::move(folder)) {}

    // A path outside the folder is reported as absent, without being recorded as refused.
    bool Exists(const char* path) const override { return Allowed(path) && DefaultIOSystem::Exists(path); }
    Assimp::IOStream* Open(const char* path, const char* mode) override {
        // Any mode with w, a or + could write, so "rb" passes and "r+b" does not. Assimp sees a
        // refusal as a file that does not open, and may carry on without it; the first refused
        // path is kept so that ImportModel can still fail and name it.
        if (std::strpbrk(mode, "wa+") || !Allowed(path)) {
            if (refused_.empty()) refused_ = path;
            return nullptr;
        }
        return DefaultIOSystem::Open(path, mode);
    }
    const std::string& Refused() const { return refused_; }

private:
    bool Allowed(const char* path) const { return LiesInside(fs::path(path), folder_); }

    fs::path folder_;
    mutable std::string refused_;
};

std::string OneLine(std::string text) {
    // Newlines become spaces before the trim, so trailing ones go too: "bad file\r\n" ends as "bad
    // file".
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// Model space is right-handed; the engine's is left-handed. Mirroring x turns one into the other and keeps
// a model's front (+z) facing +z.
glm::vec3 MirrorPoint(const aiVector3D& v) { return {-v.x, v.y, v.z}; }
// The glm constructor takes w first. Under an x mirror, turns about y and z change direction and
// turns about x do not: a quarter turn about y, (0.707, 0, 0.707, 0), becomes (0.707, 0, -0.707,
// 0).
glm::quat MirrorRotation(const aiQuaternion& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
glm::mat4 MirrorMatrix(const aiMatrix4x4& m) {
    glm::mat4 g;
    // This is S * M * S with S = diag(-1, 1, 1, 1): entries in either row 0 or column 0 change
    // sign, and the one in both keeps it. The x translation at row 0, column 3 is negated, for
    // example, while m[0][0] is not. The indices swap because glm addresses the column first and
    // Assimp the row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g[c][r] = ((r == 0) != (c == 0) ? -1.0f : 1.0f) * m[unsigned(r)][unsigned(c)];
    return g;
}

template <class V> Json JsonVector(const V& v) {
    Json out = Json::array();
    for (int i = 0; i < V::length(); ++i) out.push_back(v[i]);
    return out;
}

// Unique names of one kind of part: "X/<name>", "X/<word><index>" for an unnamed part, "X/<name>_<index>"
// for a name taken before.
class PartNames {
public:
    PartNames(std::string model, std::string word) : model_(std::move(model)), word_(std::move(word)) {}
    std::string Take(const std::string& own, size_t index) {
        // The loop adds the suffix until the set accepts the name. If "Body" is taken, the part at
        // index 3 becomes "Body_3", and if that is taken as well, "Body_3_3". The model prefix is
        // added only on return and plays no part in the comparison.
        std::string name = own.empty() ? word_ + std::to_string(index) : own;
        while (!taken_.insert(name).second) name += "_" + std::to_string(index);
        return model_ + "/" + name;
    }

private:
    std::string model_, word_;
    std::set<std::string> taken_;
};

MeshData ReadMesh(const aiMesh& mesh) {
    // Vertex attributes are stored in the order of the vertices, so index i means the same vertex
    // in each array that is filled. An attribute the model lacks leaves its array empty.
    MeshData m;
    const unsigned n = mesh.mNumVertices;
    for (unsigned i = 0; i < n; ++i) m.vertices.push_back(MirrorPoint(mesh.mVertices[i]));
    if (mesh.HasNormals())
        for (unsigned i = 0; i < n; ++i) m.normals.push_back(MirrorPoint(mesh.mNormals[i]));
    for (unsigned set = 0; set < 2; ++set) {
        if (!mesh.HasTextureCoords(set)) continue;
        auto& uv = set == 0 ? m.uv : m.uv2;
        for (unsigned i = 0; i < n; ++i) uv.emplace_back(mesh.mTextureCoords[set][i].x, mesh.mTextureCoords[set][i].y);
    }
    if (mesh.HasVertexColors(0))
        for (unsigned i = 0; i < n; ++i) {
            const aiColor4D& c = mesh.mColors[0][i];
            m.colors.emplace_back(c.r, c.g, c.b, c.a);
        }
    // A face with indices 4, 5, 6 is stored as 4, 6, 5.
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) continue; // points and lines are not drawn
        // The mirror turns the winding round; the order is put back so front faces stay front faces.
        for (unsigned k : {0u, 2u, 1u}) m.triangles.push_back(int(face.mIndices[k]));
    }
    // Bone b of the mesh owns bindPoses[b] and is the number stored in boneIndices. MeshComponents
    // lists the bones in this same order, so the two loops must not differ in what they skip or
    // how they sort.
    if (mesh.HasBones()) {
        m.boneIndices.assign(n, glm::ivec4(0));
        m.boneWeights.assign(n, glm::vec4(0));
        // Counts the slots filled so far for each vertex, since Assimp groups weights by bone and
        // not by vertex.
        std::vector<int> used(n, 0);
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const aiBone& bone = *mesh.mBones[b];
            m.bindPoses.push_back(MirrorMatrix(bone.mOffsetMatrix));
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& vw = bone.mWeights[w];
                // A weight of zero or less is passed over before it can use up one of the four
                // slots.
                if (vw.mVertexId >= n || vw.mWeight <= 0) continue;
                int& slot = used[vw.mVertexId];
                if (slot == 4) continue; // the weights are limited to four a vertex before this
                m.boneIndices[vw.mVertexId][slot] = int(b);
                m.boneWeights[vw.mVertexId][slot] = vw.mWeight;
                ++slot;
            }
        }
        // Scales the weights of each vertex to a sum of 1: 0.5 and 0.3 become 0.625 and 0.375. A
        // vertex that no bone moves has a sum of 0 and keeps its zeros, as dividing would give
        // NaN.
        for (glm::vec4& w : m.boneWeights) {
            const float sum = w.x + w.y + w.z + w.w;
            if (sum > 0) w /= sum;
        }
    }
    return m;
}

Json MaterialJson(const aiMaterial& material, const ModelTextureCheck& hasTexture) {
    // White stays when the material has neither a base colour nor a diffuse one; the diffuse
    // colour is asked for only when the base colour is missing.
    aiColor4D color(1, 1, 1, 1);
    if (material.Get(AI_MATKEY_BASE_COLOR, color) != aiReturn_SUCCESS) material.Get(AI_MATKEY_COLOR_DIFFUSE, color);
    Json out;
    std::string texture;
    aiString path;
    // The base colour texture wins over the diffuse one. Only the file's stem is kept, as textures
    // are referred to by asset name: "textures/fish.png" gives "fish".
    for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE})
        if (texture.empty() && material.GetTexture(type, 0, &path) == aiReturn_SUCCESS && path.length > 0)
            texture = fs::path(path.C_Str()).stem().string();
    // A texture that the callback does not know, or an empty callback, leaves the material plainly
    // coloured, so no reference to a missing asset is written.
    const bool textured = !texture.empty() && hasTexture && hasTexture(texture);
    out["shader"] = textured ? "Unlit/Texture" : "Unlit/Color";
    out["colors"]["_Color"] = Json::array({color.r, color.g, color.b, color.a});
    if (textured) out["textures"]["_MainTex"]["asset"] = texture;
    return out;
}

// A clip curve's keys from a model's keys of one kind, one value of each key picked out.
template <class Key, class Pick> Json Keys(const Key* keys, unsigned count, double ticks, Pick pick) {
    // Key times are in ticks and are divided by ticks per second: tick 48 at 24 a second is
    // written as 2. Without keys the result is an empty array, which ReadAnimations leaves out.
    Json out = Json::array();
    for (unsigned i = 0; i < count; ++i)
        out.push_back({{"time", keys[i].mTime / ticks}, {"value", pick(i)}, {"interpolation", "linear"}});
    return out;
}

// Euler angles for rotation keys, each angle moved by whole turns next to the key before, so a curve through
// 350 and 10 degrees turns 20 degrees, not 340 back.
std::vector<glm::vec3> EulerKeys(const aiQuatKey* keys, unsigned count) {
    std::vector<glm::vec3> out;
    for (unsigned i = 0; i < count; ++i) {
        glm::vec3 e = Transform::QuatToEuler(MirrorRotation(keys[i].mValue));
        // After 350, an angle of 10 gives round(340 / 360) = 1 and is stored as 370. The
        // comparison uses the key before as already moved, so turns add up: a following 30 becomes
        // 390. No angle ends up more than half a turn from its predecessor.
        if (!out.empty())
            for (int c = 0; c < 3; ++c) e[c] += 360.0f * std::round((out.back()[c] - e[c]) / 360.0f);
        out.push_back(e);
    }
    return out;
}

// Serves one import. It keeps references to the scene and the texture check, so both must outlive
// it, and Read moves the assets out, so it is to be called once.
class ModelReader {
public:
    ModelReader(const aiScene& scene, std::string name, std::string archiveFolder, const ModelTextureCheck& hasTexture)
        : scene_(scene), name_(std::move(name)), folder_(std::move(archiveFolder)), hasTexture_(hasTexture) {}

    std::vector<ModelAsset> Read() {
        // The order matters: MeshComponents, reached through Node, looks up materialNames_,
        // meshNames_ and paths_, which the first three calls fill.
        ReadMaterials();
        ReadMeshes();
        CollectPaths(*scene_.mRootNode, "");
        Json root = Node(*scene_.mRootNode, name_);
        // The template needs the names of the other parts and so is built after them, yet it goes
        // to the front of the list.
        assets_.insert(assets_.begin(),
                       ModelAsset{name_, AssetKind::Template, folder_ + "/model.template.json", root.dump()});
        ReadAnimations();
        return std::move(assets_);
    }

private:
    void ReadMaterials() {
        PartNames names(name_, "material");
        for (unsigned i = 0; i < scene_.mNumMaterials; ++i) {
            // Appended in scene order, so that a mesh's mMaterialIndex can index this list
            // directly. The archive path uses the number i instead of the name, which may hold
            // characters unfit for a path.
            materialNames_.push_back(names.Take(scene_.mMaterials[i]->GetName().C_Str(), i));
            assets_.push_back({materialNames_.back(), AssetKind::Material,
                               folder_ + "/material" + std::to_string(i) + ".mat.json",
                               MaterialJson(*scene_.mMaterials[i], hasTexture_).dump()});
        }
    }

    void ReadMeshes() {
        PartNames names(name_, "mesh");
        for (unsigned i = 0; i < scene_.mNumMeshes; ++i) {
            const aiMesh& mesh = *scene_.mMeshes[i];
            // Kept in scene order as well, since nodes refer to meshes by their index in the
            // scene.
            meshNames_.push_back(names.Take(mesh.mName.C_Str(), i));
            assets_.push_back({meshNames_.back(), AssetKind::Mesh, folder_ + "/mesh" + std::to_string(i) + ".mesh.json",
                               MeshJson(ReadMesh(mesh))});
        }
    }

    // The components that draw model mesh index on an object.
    static std::string ChildName(const aiNode& child, unsigned index) {
        // CollectPaths and Node both take names from here with the same sibling index. Were they
        // to differ, bone references and clip paths would point at objects that the template does
        // not have.
        return child.mName.length ? child.mName.C_Str() : "node" + std::to_string(index);
    }

    // Every node's path below the root, before any object is written, so a skin can name bones anywhere.
    void CollectPaths(const aiNode& node, const std::string& path) {
        // emplace keeps the entry that is there, so of several nodes with one name the first one
        // visited, parents before children, is found by bones and channels.
        paths_.emplace(node.mName.C_Str(), path);
        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            const std::string child = ChildName(*node.mChildren[i], i);
            // The root has the empty path, and its name is not part of the paths below it: Hand
            // under Arm under the root is "Arm/Hand". The root object can therefore carry the
            // asset's name without changing any path.
            CollectPaths(*node.mChildren[i], path.empty() ? child : path + "/" + child);
        }
    }

    // The components that draw model mesh index on an object: a skinned mesh renderer with the skin's bones
    // for a mesh with bones, else a mesh filter and a mesh renderer.
    Json MeshComponents(unsigned index) const {
        const aiMesh& mesh = *scene_.mMeshes[index];
        Json materials = Json::array();
        // An index beyond the list leaves the renderer with an empty materials array.
        if (mesh.mMaterialIndex < materialNames_.size())
            materials.push_back({{"asset", materialNames_[mesh.mMaterialIndex]}});
        const Json meshRef = {{"asset", meshNames_[index]}};
        if (!mesh.HasBones())
            return Json::array({{{"type", "MeshFilter"}, {"fields", {{"mesh", meshRef}}}},
                                {{"type", "MeshRenderer"}, {"fields", {{"materials", materials}}}}});
        Json bones = Json::array();
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            auto path = paths_.find(mesh.mBones[b]->mName.C_Str());
            // A bone left out here would shift the later ones against boneIndices and bindPoses,
            // so an unknown bone ends the import.
            if (path == paths_.end())
                throw std::runtime_error("mesh '" + meshNames_[index] + "' is bent by the bone '" +
                                         mesh.mBones[b]->mName.C_Str() + "', which is no node of the model");
            bones.push_back({{"ref", path->second}, {"component", "Transform"}});
        }
        return Json::array(
            {{{"type", "SkinnedMeshRenderer"},
              {"fields", {{"materials", materials}, {"sharedMesh", meshRef}, {"bones", std::move(bones)}}}}});
    }

    // The mirror changes position and rotation but not scale, which is a size along each axis. The
    // quaternion is written as x, y, z, w, unlike the w-first order of the glm constructor.
    static Json TransformComponent(const aiMatrix4x4& m) {
        aiVector3D scale, position;
        aiQuaternion rotation;
        m.Decompose(scale, rotation, position);
        const glm::quat q = MirrorRotation(rotation);
        return {{"type", "Transform"},
                {"fields",
                 {{"localPosition", JsonVector(MirrorPoint(position))},
                  {"localRotation", Json::array({q.x, q.y, q.z, q.w})},
                  {"localScale", Json::array({scale.x, scale.y, scale.z})}}}};
    }

    Json Node(const aiNode& node, const std::string& objectName) {
        Json out = {{"name", objectName}};
        out["components"] = Json::array({TransformComponent(node.mTransformation)});
        Json children = Json::array();
        // A single mesh is drawn by the node's own object. With several, each gets a child object
        // of its own with a plain Transform, so that no object carries two renderers; a node
        // without meshes passes through the loop untouched.
        if (node.mNumMeshes == 1) {
            for (Json& c : MeshComponents(node.mMeshes[0])) out["components"].push_back(std::move(c));
        } else {
            for (unsigned i = 0; i < node.mNumMeshes; ++i) {
                const unsigned index = node.mMeshes[i];
                const std::string& meshName = meshNames_[index];
                // Cuts off the model name and the slash: for the model "Fish", "Fish/Body" gives
                // "Body".
                Json child = {{"name", meshName.substr(name_.size() + 1)}};
                child["components"] = Json::array({{{"type", "Transform"}}});
                for (Json& c : MeshComponents(index)) child["components"].push_back(std::move(c));
                children.push_back(std::move(child));
            }
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            children.push_back(Node(*node.mChildren[i], ChildName(*node.mChildren[i], i)));
        }
        // An object without children is written without the key, not with an empty array.
        if (!children.empty()) out["children"] = std::move(children);
        return out;
    }

    void ReadAnimations() {
        PartNames names(name_, "animation");
        for (unsigned i = 0; i < scene_.mNumAnimations; ++i) {
            const aiAnimation& anim = *scene_.mAnimations[i];
            const std::string clipName = names.Take(anim.mName.C_Str(), i);
            // A rate of 0 means that the file gives none; one tick then counts as one second,
            // which also avoids dividing by zero.
            const double ticks = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : 1.0;
            Json bindings = Json::array();
            // Starts at the stated duration and grows in bind when a curve's last key lies later.
            // With 40 ticks at 20 a second the length is 2, but a last key at tick 45 makes it
            // 2.25, so that key is not cut off.
            double end = anim.mDuration / ticks;
            for (unsigned c = 0; c < anim.mNumChannels; ++c) {
                const aiNodeAnim& ch = *anim.mChannels[c];
                auto path = paths_.find(ch.mNodeName.C_Str());
                if (path == paths_.end())
                    throw std::runtime_error("animation '" + std::string(anim.mName.C_Str()) + "' moves the node '" +
                                             ch.mNodeName.C_Str() + "', which is not in the model");
                // Adds one curve for the channel's node; a kind of key that the channel lacks gets
                // no binding.
                auto bind = [&](const char* property, Json keys) {
                    if (keys.empty()) return;
                    end = std::max(end, keys.back()["time"].get<double>());
                    bindings.push_back({{"path", path->second}, {"property", property}, {"keys", std::move(keys)}});
                };
                const char* axes[] = {"x", "y", "z"};
                // Worked out once for all three axes, because an angle depends on the whole
                // rotation and on the key before it.
                const std::vector<glm::vec3> euler = EulerKeys(ch.mRotationKeys, ch.mNumRotationKeys);
                for (int a = 0; a < 3; ++a) {
                    const std::string axis = axes[a];
                    bind(("localPosition." + axis).c_str(),
                         Keys(ch.mPositionKeys, ch.mNumPositionKeys, ticks,
                              [&](unsigned k) { return MirrorPoint(ch.mPositionKeys[k].mValue)[a]; }));
                    bind(("localRotation." + axis).c_str(),
                         Keys(ch.mRotationKeys, ch.mNumRotationKeys, ticks, [&](unsigned k) { return euler[k][a]; }));
                    // Scale values are taken as they are, matching localScale in
                    // TransformComponent.
                    bind(("localScale." + axis).c_str(),
                         Keys(ch.mScalingKeys, ch.mNumScalingKeys, ticks,
                              [&](unsigned k) { return ch.mScalingKeys[k].mValue[a]; }));
                }
            }
            Json clip = {{"length", end}, {"bindings", std::move(bindings)}};
            assets_.push_back({clipName, AssetKind::AnimationClip, folder_ + "/clip" + std::to_string(i) + ".anim.json",
                               clip.dump()});
        }
    }

    const aiScene& scene_;
    std::string name_;
    std::string folder_;
    const ModelTextureCheck& hasTexture_;
    // Both are indexed by the part's number in the scene and hold full asset names, model prefix
    // included.
    std::vector<std::string> materialNames_, meshNames_;
    std::map<std::string, std::string> paths_; // node name → its path below the root (the first of a name)
    std::vector<ModelAsset> assets_;
};

} // namespace

// Fails by throwing a PackError, whose text starts with the model's file name, so the caller gets
// either the complete list of assets or none.
std::vector<ModelAsset> ImportModel(const fs::path& file, const std::string& assetName,
                                    const ModelTextureCheck& hasTexture) {
    const std::string origin = "Model " + Quoted(file) + ": ";
    // A bare file name has an empty parent path; "." stands for the current folder then. The
    // handler is declared before the importer and so outlives it.
    auto io = std::make_unique<ModelFolderIO>(file.parent_path().empty() ? fs::path(".") : file.parent_path());
    Assimp::Importer importer;
    // Lent to the importer and taken back before it goes, so it stays ours to delete.
    struct IoLease {
        Assimp::Importer& importer;
        // The lease is declared after the importer and is therefore destroyed before it, on a
        // throw as well. Without this call the importer would delete the handler, and the
        // unique_ptr would delete it again.
        ~IoLease() { importer.SetIOHandler(nullptr); }
    } lease{importer};
    importer.SetIOHandler(io.get());
    // With pivots preserved, the FBX reader splits a node into a chain of helper nodes, which
    // would turn up here as extra objects and longer paths.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // Works together with aiProcess_SortByPType, which splits mixed meshes by primitive type and
    // drops the types named here.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Must match the four slots a vertex has in ReadMesh, where further weights would be dropped.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // The importer owns the scene, so everything needed from it has to be copied out before this
    // function returns.
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                                aiProcess_SortByPType | aiProcess_LimitBoneWeights |
                                                                aiProcess_ValidateDataStructure);
    // Checked before the scene, because an import can succeed without a refused file, such as a
    // material library, and when it fails, this reason is the more exact one.
    if (!io->Refused().empty())
        throw PackError(origin + "names the file " + Quoted(io->Refused()) +
                        ", which lies outside the model's folder (or is opened for writing)");
    if (!scene || !scene->mRootNode) {
        std::string why = OneLine(importer.GetErrorString());
        throw PackError(origin + (why.empty() ? "does not import" : why));
    }
    try {
        // The file name, extension included, becomes the archive folder: "models/fish.glb" gives
        // "fish.glb/model.template.json".
        return ModelReader(*scene, assetName, file.filename().string(), hasTexture).Read();
    } catch (const std::runtime_error& e) {
        throw PackError(origin + e.what());
    }
}

} // namespace lumbera
