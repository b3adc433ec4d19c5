#include "engine/render/Terrain.h"

namespace lumbera {

float Terrain::HeightAt(int x, int z) const {
    if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return 0.0f;
    const size_t i = size_t(z) * size_t(resolution_) + size_t(x);
    return i < heights_.size() ? heights_[i] * size_.y : 0.0f;
}

} // namespace lumbera
