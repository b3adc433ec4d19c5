/*
 * Keeps a fixed table of 32 names in which an empty string marks a slot without a name; lookup by
 * name scans from slot 0, so of two equal names the lower layer wins.
 */
#include "engine/scene/LayerNames.h"

#include "engine/scene/Engine.h"

namespace lumbera {

LayerNames::LayerNames() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

LayerNames& LayerNames::Of(Engine& engine) { return engine.Singleton<LayerNames>(); }

int LayerNames::NameToLayer(std::string_view name) const {
    // Without this, an empty query would match the first unnamed slot.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[size_t(i)] == name) return i;
    return -1;
}

std::string LayerNames::LayerToName(int layer) const { return IsLayer(layer) ? names_[size_t(layer)] : std::string(); }

bool LayerNames::SetName(int layer, std::string name) {
    if (!IsLayer(layer)) return false;
    names_[size_t(layer)] = std::move(name);
    return true;
}

} // namespace lumbera
