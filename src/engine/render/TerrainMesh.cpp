/*
 * Turns a terrain's samples into a vertex grid, row by row along z, and joins neighbouring
 * vertices into triangles by index.
 */
#include "engine/render/TerrainMesh.h"

#include "engine/render/Terrain.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace lumbera {

MeshData TerrainGridMesh(const Terrain& terrain) {
    MeshData m;
    const int n = terrain.HeightmapResolution();
    // Below two samples a side there is no cell to draw, and the step would divide by zero.
    if (n < 2) return m;
    const glm::vec3 size = terrain.Size();
    const float step = 1.0f / float(n - 1);
    const auto at = [&](int x, int z) {
        return glm::vec3(float(x) * step * size.x, terrain.HeightAt(x, z), float(z) * step * size.z);
    };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            m.vertices.push_back(at(x, z));
            m.uv.emplace_back(float(x) * step, float(z) * step);
            // The slope from the neighbours on each side (one side at the edges).
            const glm::vec3 dx = at(std::min(x + 1, n - 1), z) - at(std::max(x - 1, 0), z);
            const glm::vec3 dz = at(x, std::min(z + 1, n - 1)) - at(x, std::max(z - 1, 0));
            // In this order flat ground gives +y. A zero width or length makes the product vanish,
            // hence the upward fallback.
            const glm::vec3 normal = glm::cross(dz, dx);
            m.normals.push_back(glm::length(normal) > 0.0f ? glm::normalize(normal) : glm::vec3(0, 1, 0));
        }
    m.uv2 = m.uv;
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const int i = z * n + x;
            // Both triangles wind the same way as the normals: for n = 3 the first cell gives 0,
            // 3, 1 and 1, 3, 4.
            for (int v : {i, i + n, i + 1, i + 1, i + n, i + n + 1}) m.triangles.push_back(v);
        }
    return m;
}

} // namespace lumbera
