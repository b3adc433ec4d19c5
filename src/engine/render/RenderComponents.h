#pragma once

namespace lumbera {

class ComponentRegistry;

// The camera, the terrain and the sprite, mesh and line renderers (with the mesh filter), for templates.
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace lumbera
