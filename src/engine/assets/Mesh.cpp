/*
 * Checks mesh arrays and converts them between MeshData and JSON. The same rules are kept in two
 * places: ParseMeshJson applies them while the JSON path is at hand, so an error names the exact
 * entry, and MeshData::Problem applies them to arrays that were set by code. A change to one rule
 * therefore belongs in both. The vector helpers are templates shared by the positions, colours,
 * normals, UVs and weights.
 */
#include "engine/assets/Mesh.h"

#include "engine/core/JsonReader.h"

#include <glm/gtc/type_ptr.hpp>

namespace lumbera {

namespace {

// An empty array passes because it means the mesh does not have that attribute. With no vertices,
// any filled array is a problem.
template <class V> std::string LengthProblem(const char* name, const std::vector<V>& values, size_t vertices) {
    if (values.empty() || values.size() == vertices) return {};
    return std::string(name) + " has " + std::to_string(values.size()) + " entries for " + std::to_string(vertices) +
           " vertices";
}

// The first index of triangles that names no vertex, or -1.
long BadIndex(const std::vector<int>& triangles, size_t vertices) {
    // For triangles {0, 1, 7} and 3 vertices the result is 2, the position of the bad entry and
    // not its value.
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || size_t(triangles[i]) >= vertices) return long(i);
    return -1;
}

// N picks both the glm type and the count of numbers required in each entry. A missing key gives
// an empty vector, so a caller that needs the array must check for it first.
template <size_t N> auto ReadVectors(const JsonAt& doc, std::string_view key) {
    using V = std::conditional_t<N == 2, glm::vec2, std::conditional_t<N == 3, glm::vec3, glm::vec4>>;
    std::vector<V> out;
    if (!doc.Has(key)) return out;
    JsonAt list = doc[key];
    list.ExpectArray();
    out.reserve(list.Size());
    for (size_t i = 0; i < list.Size(); ++i) {
        const std::vector<float> f = list[i].Floats(N);
        V v;
        for (size_t c = 0; c < N; ++c) v[int(c)] = f[c];
        out.push_back(v);
    }
    return out;
}

// Takes the number of bind poses, so those have to be read before this is called.
std::vector<glm::ivec4> ReadBoneIndices(const JsonAt& doc, size_t bones) {
    std::vector<glm::ivec4> out;
    if (!doc.Has("boneIndices")) return out;
    JsonAt list = doc["boneIndices"];
    list.ExpectArray();
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonAt entry = list[i];
        if (!entry.Value().is_array() || entry.Size() != 4) entry.Fail("expected four bone indices");
        glm::ivec4 v;
        for (size_t c = 0; c < 4; ++c) {
            const int64_t b = entry[c].Integer();
            // The range is tested on the 64-bit value, before it is narrowed: 4294967296 cast to
            // int first would usually become 0 and pass as a bone.
            if (b < 0 || size_t(b) >= bones)
                entry[c].Fail(std::to_string(b) + " is not a bone index (" + std::to_string(bones) + " bind poses)");
            v[int(c)] = int(b);
        }
        out.push_back(v);
    }
    return out;
}

std::vector<glm::mat4> ReadBindPoses(const JsonAt& doc) {
    std::vector<glm::mat4> out;
    if (!doc.Has("bindPoses")) return out;
    JsonAt list = doc["bindPoses"];
    list.ExpectArray();
    for (size_t i = 0; i < list.Size(); ++i) {
        const std::vector<float> f = list[i].Floats(16);
        // make_mat4 takes the numbers column by column, so f[12] to f[14] are the translation of
        // an affine matrix.
        out.push_back(glm::make_mat4(f.data()));
    }
    return out;
}

// The component count comes from the vector type, so this also writes the integer bone indices.
template <class V> nlohmann::json JsonVectors(const std::vector<V>& values) {
    nlohmann::json list = nlohmann::json::array();
    for (const V& v : values) {
        nlohmann::json entry = nlohmann::json::array();
        for (int c = 0; c < V::length(); ++c) entry.push_back(v[c]);
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace

std::string MeshData::Problem() const {
    const size_t n = vertices.size();
    for (std::string p : {LengthProblem("colors", colors, n), LengthProblem("normals", normals, n),
                          LengthProblem("uv", uv, n), LengthProblem("uv2", uv2, n),
                          LengthProblem("boneIndices", boneIndices, n), LengthProblem("boneWeights", boneWeights, n)})
        if (!p.empty()) return p;
    // Each of the two is empty or n long by now, so different sizes mean that one of them is
    // missing.
    if (boneIndices.size() != boneWeights.size()) return "boneIndices and boneWeights come together";
    // Without this test a skin could index past the end of bindPoses; all four slots must name a
    // bone, even one whose weight is zero.
    for (size_t v = 0; v < boneIndices.size(); ++v)
        for (int c = 0; c < 4; ++c)
            if (boneIndices[v][c] < 0 || size_t(boneIndices[v][c]) >= bindPoses.size())
                return "boneIndices[" + std::to_string(v) + "] names bone " + std::to_string(boneIndices[v][c]) + " (" +
                       std::to_string(bindPoses.size()) + " bind poses)";
    if (triangles.size() % 3 != 0)
        return "triangles has " + std::to_string(triangles.size()) + " indices, not three per triangle";
    // BadIndex gives -1 when every index is good, hence the signed type and the test for 0 or
    // more.
    if (long i = BadIndex(triangles, n); i >= 0)
        return "triangles[" + std::to_string(i) + "] = " + std::to_string(triangles[size_t(i)]) +
               " is not a vertex index (" + std::to_string(n) + " vertices)";
    return {};
}

std::optional<MeshData> ParseMeshJson(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        MeshData m;
        // ReadVectors would take a missing "vertices" as an empty array; this line makes the
        // member required, though an empty list is still accepted.
        root["vertices"].ExpectArray();
        m.vertices = ReadVectors<3>(root, "vertices");
        m.colors = ReadVectors<4>(root, "colors");
        m.normals = ReadVectors<3>(root, "normals");
        m.uv = ReadVectors<2>(root, "uv");
        m.uv2 = ReadVectors<2>(root, "uv2");
        // Bind poses come before bone indices, whose range check needs their count.
        m.bindPoses = ReadBindPoses(root);
        m.boneIndices = ReadBoneIndices(root, m.bindPoses.size());
        m.boneWeights = ReadVectors<4>(root, "boneWeights");
        const size_t n = m.vertices.size();
        for (auto [key, size] : {std::pair<const char*, size_t>{"colors", m.colors.size()},
                                 {"normals", m.normals.size()},
                                 {"uv", m.uv.size()},
                                 {"uv2", m.uv2.size()},
                                 {"boneIndices", m.boneIndices.size()},
                                 {"boneWeights", m.boneWeights.size()}})
            if (size != 0 && size != n)
                root[key].Fail(std::to_string(size) + " entries for " + std::to_string(n) + " vertices");
        // Lengths are settled above, so comparing emptiness is enough here. The error is placed at
        // the array that is present, since the other has no place in the file.
        if (m.boneIndices.empty() != m.boneWeights.empty())
            root[m.boneIndices.empty() ? "boneWeights" : "boneIndices"].Fail(
                "boneIndices and boneWeights come together");
        if (root.Has("triangles")) {
            JsonAt list = root["triangles"];
            list.ExpectArray();
            if (list.Size() % 3 != 0) list.Fail(std::to_string(list.Size()) + " indices, not three per triangle");
            for (size_t i = 0; i < list.Size(); ++i) {
                const int64_t index = list[i].Integer();
                // Compared before the cast to int, as with bone indices. With 3 vertices, 0 to 2
                // are accepted.
                if (index < 0 || size_t(index) >= n)
                    list[i].Fail(std::to_string(index) + " is not a vertex index (" + std::to_string(n) + " vertices)");
                m.triangles.push_back(int(index));
            }
        }
        return m;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

// Data is written without a check: arrays that Problem objects to still produce text, which
// ParseMeshJson then refuses.
std::string MeshJson(const MeshData& data) {
    // The ordered variant keeps members in the order they are added, so vertices come first
    // instead of being sorted by name.
    nlohmann::ordered_json doc;
    // Written even when empty, because the parser requires this member.
    doc["vertices"] = JsonVectors(data.vertices);
    if (!data.triangles.empty()) doc["triangles"] = data.triangles;
    const std::pair<const char*, nlohmann::json> arrays[] = {{"colors", JsonVectors(data.colors)},
                                                             {"normals", JsonVectors(data.normals)},
                                                             {"uv", JsonVectors(data.uv)},
                                                             {"uv2", JsonVectors(data.uv2)},
                                                             {"boneIndices", JsonVectors(data.boneIndices)},
                                                             {"boneWeights", JsonVectors(data.boneWeights)}};
    for (const auto& [key, list] : arrays)
        if (!list.empty()) doc[key] = list;
    if (!data.bindPoses.empty()) {
        nlohmann::json poses = nlohmann::json::array();
        for (const glm::mat4& m : data.bindPoses) {
            const float* f = glm::value_ptr(m);
            // value_ptr walks the matrix column by column, the same order ReadBindPoses expects.
            poses.push_back(std::vector<float>(f, f + 16));
        }
        doc["bindPoses"] = std::move(poses);
    }
    return doc.dump();
}

} // namespace lumbera
