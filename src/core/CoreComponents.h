#pragma once

namespace lumbera {

class ComponentRegistry;

// Makes the application core's components known by type name (templates, Instantiate, AddComponent).
void RegisterCoreComponents(ComponentRegistry& registry);

} // namespace lumbera
