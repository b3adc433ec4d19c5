#pragma once

#include "engine/assets/Mesh.h"

namespace lumbera {

class Terrain;

// The terrain's heightmap as triangles in its object's space: one vertex per sample at (x / (resolution - 1) ×
// width, height, z / (resolution - 1) × length), uv and uv2 (for its light map) from 0 to 1 across it, upward
// normals from the slopes, two triangles per grid cell. Empty below 2 × 2 samples.
MeshData TerrainGridMesh(const Terrain& terrain);

} // namespace lumbera
