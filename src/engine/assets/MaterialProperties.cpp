/*
 * Looks names up in the three maps with find, which unlike operator[] adds no entry for a missing
 * name.
 */
#include "engine/assets/MaterialProperties.h"

namespace lumbera {

std::optional<glm::vec4> MaterialProperties::FindColor(const std::string& name) const {
    auto it = colors_.find(name);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

std::optional<float> MaterialProperties::FindFloat(const std::string& name) const {
    auto it = floats_.find(name);
    if (it == floats_.end()) return std::nullopt;
    return it->second;
}

Texture* MaterialProperties::FindTexture(const std::string& name) const {
    auto it = textures_.find(name);
    // A missing name and an entry without a live texture both give null; HasTexture tells them
    // apart.
    return it == textures_.end() ? nullptr : it->second.Get();
}

} // namespace lumbera
