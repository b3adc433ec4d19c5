#pragma once

namespace lumbera {

class ComponentRegistry;

// Registers Animation and Animator with their template fields.
void RegisterAnimComponents(ComponentRegistry& registry);

} // namespace lumbera
