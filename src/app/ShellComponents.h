#pragma once

namespace lumbera {

class ComponentRegistry;

// Every component type the shell's content may use: the engine's widgets and the shell's own. The client's
// engine and `lumbera pack` (which checks templates against them) both take this list.
void RegisterShellComponents(ComponentRegistry& registry);

} // namespace lumbera
