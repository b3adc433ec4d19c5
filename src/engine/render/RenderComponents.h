#pragma once

namespace lumbera {

class ComponentRegistry;

// The camera, for templates.
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace lumbera
