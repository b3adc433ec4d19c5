#include "app/ShellComponents.h"

#include "content/ContentComponents.h"
#include "core/CoreComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "platform/PlatformComponents.h"
#include "ui/ShellUiComponents.h"

namespace lumbera {

void RegisterShellComponents(ComponentRegistry& registry) {
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    RegisterCoreComponents(registry);
    RegisterContentComponents(registry);
    RegisterShellUiComponents(registry);
    RegisterPlatformComponents(registry);
}

} // namespace lumbera
