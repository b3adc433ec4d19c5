/*
 * Puts a hook among the engine's services that forwards a timeout and protocol list to the loading
 * overlay; it holds the engine by reference, so it must not run after the engine is gone.
 */
#include "ui/NetLoadingSetup.h"

#include "core/NetLoadingHook.h"
#include "engine/scene/Engine.h"
#include "ui/UINetLoading.h"

#include <utility>

namespace lumbera {

void SetUpNetLoading(Engine& engine) {
    engine.GetServices().Set(NetLoadingHook{[&engine](float timeout, std::vector<int32_t> protos) {
        UINetLoading::StartLoading(engine, timeout, std::move(protos));
    }});
}

} // namespace lumbera
