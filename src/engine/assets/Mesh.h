#pragma once

#include "engine/scene/Asset.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// The arrays of a triangle mesh. Every per-vertex array is empty or as long as vertices; triangles lists
// three vertex indices per triangle.
struct MeshData {
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec2> uv2;
    // Skinning, when the mesh has a skin: per vertex the four bones (indices into bindPoses) that move it and
    // their weights; per bone the matrix from mesh space into the bone's space at bind time.
    std::vector<glm::ivec4> boneIndices;
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::mat4> bindPoses;

    // Why the arrays do not make a drawable mesh ("colors has 2 entries for 3 vertices", "triangles[4] = 7 is
    // not a vertex index"); empty when they do.
    std::string Problem() const;
};

// The content of an "X.mesh.json" file: {"vertices": [[x, y, z], ...], "triangles": [i, ...], "colors":
// [[r, g, b, a], ...], "normals": [[x, y, z], ...], "uv": [[u, v], ...], "uv2": [[u, v], ...], "boneIndices":
// [[b0, b1, b2, b3], ...], "boneWeights": [[w0, w1, w2, w3], ...], "bindPoses": [[16 numbers, column by column],
// ...]}; only vertices is required, bone indices and weights come together. Null with error ("/colors: 2 entries for 3
// vertices", "/triangles/4: 7 is not a vertex index") on bad JSON, a bad shape or arrays that do not fit together.
std::optional<MeshData> ParseMeshJson(std::string_view json, std::string& error);
// The "X.mesh.json" text of mesh data (empty arrays left out), which ParseMeshJson reads back as it was.
std::string MeshJson(const MeshData& data);

// A triangle mesh for mesh renderers. Scripts and code may set its arrays one by one, so between two sets
// they may not fit together: such a mesh draws nothing (Problem says why).
class Mesh : public Asset {
    LUMBERA_TYPE(Mesh, Asset)
public:
    Mesh(Engine& engine, std::string name, MeshData data = {})
        : Asset(engine, std::move(name)), data_(std::move(data)) {}

    const MeshData& Data() const { return data_; }
    const std::vector<glm::vec3>& Vertices() const { return data_.vertices; }
    const std::vector<int>& Triangles() const { return data_.triangles; }
    const std::vector<glm::vec4>& Colors() const { return data_.colors; }
    const std::vector<glm::vec3>& Normals() const { return data_.normals; }
    const std::vector<glm::vec2>& Uv() const { return data_.uv; }
    const std::vector<glm::vec2>& Uv2() const { return data_.uv2; }
    const std::vector<glm::ivec4>& BoneIndices() const { return data_.boneIndices; }
    const std::vector<glm::vec4>& BoneWeights() const { return data_.boneWeights; }
    const std::vector<glm::mat4>& BindPoses() const { return data_.bindPoses; }
    int VertexCount() const { return int(data_.vertices.size()); }

    void SetVertices(std::vector<glm::vec3> v) { Change(data_.vertices, std::move(v)); }
    void SetTriangles(std::vector<int> t) { Change(data_.triangles, std::move(t)); }
    void SetColors(std::vector<glm::vec4> c) { Change(data_.colors, std::move(c)); }
    void SetNormals(std::vector<glm::vec3> n) { Change(data_.normals, std::move(n)); }
    void SetUv(std::vector<glm::vec2> uv) { Change(data_.uv, std::move(uv)); }
    void SetUv2(std::vector<glm::vec2> uv) { Change(data_.uv2, std::move(uv)); }
    // The arrays to change in place (a mesh filled again every frame keeps its storage); counts as a change.
    MeshData& EditData() {
        ++version_;
        return data_;
    }
    // Empties every array.
    void Clear() {
        data_ = {};
        ++version_;
    }

    // Grows on every change, so whoever reported a problem of the arrays can tell a new one.
    uint64_t Version() const { return version_; }

private:
    template <class V> void Change(V& field, V value) {
        field = std::move(value);
        ++version_;
    }

    MeshData data_;
    uint64_t version_ = 0;
};

} // namespace lumbera
