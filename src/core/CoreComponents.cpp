/*
 * Adds the root and the script host to the registry directly, and leaves the timer and delay
 * components to RegisterTimerComponents.
 */
#include "core/CoreComponents.h"

#include "core/GameMgr.h"
#include "core/GameTimerTask.h"
#include "engine/scene/ComponentRegistry.h"
#include "script/state/ScriptHost.h"

namespace lumbera {

void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Register<GameMgr>();
    registry.Register<script::ScriptHost>();
    RegisterTimerComponents(registry);
}

} // namespace lumbera
