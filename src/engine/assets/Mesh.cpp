#include "engine/assets/Mesh.h"

#include "engine/core/JsonReader.h"

namespace lumbera {

namespace {

template <class V> std::string LengthProblem(const char* name, const std::vector<V>& values, size_t vertices) {
    if (values.empty() || values.size() == vertices) return {};
    return std::string(name) + " has " + std::to_string(values.size()) + " entries for " + std::to_string(vertices) +
           " vertices";
}

// The first index of triangles that names no vertex, or -1.
long BadIndex(const std::vector<int>& triangles, size_t vertices) {
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || size_t(triangles[i]) >= vertices) return long(i);
    return -1;
}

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

} // namespace

std::string MeshData::Problem() const {
    const size_t n = vertices.size();
    for (std::string p : {LengthProblem("colors", colors, n), LengthProblem("normals", normals, n),
                          LengthProblem("uv", uv, n), LengthProblem("uv2", uv2, n)})
        if (!p.empty()) return p;
    if (triangles.size() % 3 != 0)
        return "triangles has " + std::to_string(triangles.size()) + " indices, not three per triangle";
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
        root["vertices"].ExpectArray();
        m.vertices = ReadVectors<3>(root, "vertices");
        m.colors = ReadVectors<4>(root, "colors");
        m.normals = ReadVectors<3>(root, "normals");
        m.uv = ReadVectors<2>(root, "uv");
        m.uv2 = ReadVectors<2>(root, "uv2");
        const size_t n = m.vertices.size();
        for (auto [key, size] : {std::pair<const char*, size_t>{"colors", m.colors.size()},
                                 {"normals", m.normals.size()},
                                 {"uv", m.uv.size()},
                                 {"uv2", m.uv2.size()}})
            if (size != 0 && size != n)
                root[key].Fail(std::to_string(size) + " entries for " + std::to_string(n) + " vertices");
        if (root.Has("triangles")) {
            JsonAt list = root["triangles"];
            list.ExpectArray();
            if (list.Size() % 3 != 0) list.Fail(std::to_string(list.Size()) + " indices, not three per triangle");
            for (size_t i = 0; i < list.Size(); ++i) {
                const int64_t index = list[i].Integer();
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

} // namespace lumbera
