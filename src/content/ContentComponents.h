#pragma once

namespace lumbera {

class ComponentRegistry;

// The content folder's component types: PoolGameObj and the scene light map snapshot (SceneLightmapData).
void RegisterContentComponents(ComponentRegistry& registry);

} // namespace lumbera
