#include "ui/ShellUiComponents.h"

#include "engine/scene/ComponentRegistry.h"

namespace lumbera {

void RegisterShellUiComponents(ComponentRegistry& /*registry*/) {}

} // namespace lumbera
