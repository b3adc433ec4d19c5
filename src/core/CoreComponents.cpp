#include "core/CoreComponents.h"

#include "core/GameMgr.h"
#include "core/GameTimerTask.h"
#include "engine/ComponentRegistry.h"

namespace lumbera {

void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Register<GameMgr>();
    RegisterTimerComponents(registry);
}

} // namespace lumbera
