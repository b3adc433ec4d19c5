#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lumbera {

class Engine;

// The names of the engine's 32 object layers: the built-in ones (0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI") and any the content names. One per engine.
class LayerNames {
public:
    static constexpr int kCount = 32;

    LayerNames();
    static LayerNames& Of(Engine& engine);

    // The layer of that name; -1 when no layer has it.
    int NameToLayer(std::string_view name) const;
    // The layer's name; empty for an unnamed layer or a number outside 0 to 31.
    std::string LayerToName(int layer) const;
    // Names a layer (an empty name unnames it); false for a number outside 0 to 31.
    bool SetName(int layer, std::string name);

    static bool IsLayer(int layer) { return layer >= 0 && layer < kCount; }

private:
    std::array<std::string, kCount> names_;
};

} // namespace lumbera
