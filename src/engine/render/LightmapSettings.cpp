/*
 * Hands out the engine's one light map list and looks up colour textures in it by index.
 */
#include "engine/render/LightmapSettings.h"

#include "engine/scene/Engine.h"

namespace lumbera {

LightmapSettings& LightmapSettings::Of(Engine& engine) { return engine.Singleton<LightmapSettings>(); }

Texture* LightmapSettings::ColorAt(int index) const {
    // Negative indices, such as a renderer's default -1, stop here before the cast could wrap
    // them.
    if (index < 0 || size_t(index) >= lightmaps_.size()) return nullptr;
    return lightmaps_[size_t(index)].lightmapColor.Get();
}

} // namespace lumbera
