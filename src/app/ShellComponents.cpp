#include "app/ShellComponents.h"

#include "core/CoreComponents.h"
#include "engine/ui/UiComponents.h"

namespace lumbera {

void RegisterShellComponents(ComponentRegistry& registry) {
    RegisterUiComponents(registry);
    RegisterCoreComponents(registry);
}

} // namespace lumbera
