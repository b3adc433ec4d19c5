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
    using S = SceneLightmapData;
    registry.Register<S>(Fields<S>()
                             .Property<&S::RendererInfoField, &S::SetRendererInfoField>("m_RendererInfo")
                             .Refers<Renderer>()
                             .Property<&S::LightmapCacheField, &S::SetLightmapCacheField>("lightmapCache")
                             .Refers<Texture>()
                             .Property<&S::LightmapDataField, &S::SetLightmapDataField>("lightmapData")
                             .Refers<Texture>()
                             .Property<&S::ModeField, &S::SetModeField>("lightmapsMode")
                             .Property<&S::TerrainField, &S::SetTerrainField>("terrain")
                             .Refers<Terrain>()
                             .Property<&S::TerrainInfoField, &S::SetTerrainInfoField>("terrainRendererInfo")
                             .Refers<Renderer>());
}

} // namespace lumbera
