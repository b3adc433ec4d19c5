/*
 * Registers the content component types with the given registry: PoolGameObj with the four fields
 * listed here, each under its text name, and then the light map snapshot through its own function.
 */
#include "content/ContentComponents.h"

#include "content/PoolGameObj.h"
#include "content/SceneLightmapData.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void RegisterContentComponents(ComponentRegistry& registry) {
    using P = PoolGameObj;
    registry.Register<P>(Fields<P>()
                             .Field<&P::PoolSign>("PoolSign")
                             .Field<&P::m_delayRecoveryTime>("m_delayRecoveryTime")
                             .Field<&P::m_needRecovery>("m_needRecovery")
                             .Field<&P::m_isDequeue>("m_isDequeue"));
    RegisterSceneLightmapData(registry);
}

} // namespace lumbera
