#include "core/CoreComponents.h"

#include "core/GameMgr.h"
#include "core/GameTimerTask.h"
#include "engine/ComponentRegistry.h"
#include "script/ScriptHost.h"

namespace lumbera {

void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Register<GameMgr>();
    registry.Register<script::ScriptHost>();
    RegisterTimerComponents(registry);
}

} // namespace lumbera
