#pragma once

namespace lumbera {

class ComponentRegistry;

// The engine's own component types (the transform kinds) with the fields Instantiate copies.
void RegisterBuiltinComponents(ComponentRegistry& registry);

} // namespace lumbera
