#include "content/ContentSetup.h"

#include "content/ResourceMgr.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "engine/bundle/BuiltinResources.h"
#include "engine/scene/Engine.h"

namespace lumbera {

void SetUpContent(Engine& engine) {
    engine.Singleton<BuiltinResources>().SetRoot(engine.GetServices().Get<AppPaths>().BuiltinResourcesDir());
    engine.GetServices().Set(ObjectPreloader{[&engine](std::string bundleName, std::string assetName) {
        // The object only has to reach the cache; a callback is still needed, as a load without one loads nothing.
        return ResourceMgr::Instance(engine).LoadUObjectAsync(std::move(bundleName), std::move(assetName),
                                                              [](Asset*) {});
    }});
}

} // namespace lumbera
