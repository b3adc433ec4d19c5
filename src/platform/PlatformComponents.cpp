/*
 * Makes the platform bridge's single component type known to the registry passed in.
 */
#include "platform/PlatformComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "platform/NativeMsgListener.h"

namespace lumbera {

void RegisterPlatformComponents(ComponentRegistry& registry) { registry.Register<NativeMsgListener>(); }

} // namespace lumbera
