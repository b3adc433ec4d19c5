#pragma once

namespace lumbera {

class ComponentRegistry;

// The UI framework's components (window component, screen adaptation, message box, toast) for templates.
void RegisterShellUiComponents(ComponentRegistry& registry);

} // namespace lumbera
