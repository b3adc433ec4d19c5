#pragma once

namespace lumbera {

class ComponentRegistry;

// The platform bridge's components: NativeMsgListener.
void RegisterPlatformComponents(ComponentRegistry& registry);

} // namespace lumbera
