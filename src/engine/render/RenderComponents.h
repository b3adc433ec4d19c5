#pragma once

namespace lumbera {

class ComponentRegistry;

// The camera and the sprite renderer, for templates.
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace lumbera
