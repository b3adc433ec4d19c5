#pragma once

#include "engine/assets/Texture.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace lumbera {

class Engine;

// How baked light maps were made: colour only, or colour with a direction map.
enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

// One installed light map: its colour texture (drawn multiplied over what uses it).
struct LightmapData {
    Ref<Texture> lightmapColor;
};

// The engine's installed light maps: the mode and the list renderers' light map indices point into. One per
// engine; a scene's snapshot replaces the list as a whole.
class LightmapSettings {
public:
    static LightmapSettings& Of(Engine& engine);

    LightmapsMode Mode() const { return mode_; }
    void SetMode(LightmapsMode mode) { mode_ = mode; }
    const std::vector<LightmapData>& Lightmaps() const { return lightmaps_; }
    void SetLightmaps(std::vector<LightmapData> lightmaps) { lightmaps_ = std::move(lightmaps); }

    // The colour texture at that index; null outside the list or when its texture is gone.
    Texture* ColorAt(int index) const;

private:
    LightmapsMode mode_ = LightmapsMode::NonDirectional;
    std::vector<LightmapData> lightmaps_;
};

} // namespace lumbera
