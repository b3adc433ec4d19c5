#pragma once

namespace lumbera {

class ComponentRegistry;

// The content folder's component types: PoolGameObj.
void RegisterContentComponents(ComponentRegistry& registry);

} // namespace lumbera
