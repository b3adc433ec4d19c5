/*
 * Binds field names to component accessors and reference members and hands each set to the
 * registry, so that templates can fill components by name. One chain of calls per component type
 * builds its Fields object, and a shared step adds what the mesh, skinned mesh and line renderers
 * have in common. Values bound as properties go through the setters, so a setter's checks hold for
 * them too.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void RegisterRenderComponents(ComponentRegistry& registry) {
    // The fields every renderer kind has.
    auto rendererFields = []<class R>(Fields<R> fields) {
        using B = Renderer;
        // The pointers name members that R inherits from Renderer, and the builder is returned so
        // that the caller can chain its own fields after these. The private materials_ can be
        // named here because the lambda sits inside a function that Renderer declares a friend.
        return fields.template ReferenceList<&B::materials_>("materials")
            .template Property<&B::SortingLayer, &B::SetSortingLayer>("sortingLayer")
            .template Property<&B::SortingOrder, &B::SetSortingOrder>("sortingOrder")
            .template Property<&B::LightmapIndex, &B::SetLightmapIndex>("lightmapIndex")
            .template Property<&B::LightmapScaleOffset, &B::SetLightmapScaleOffset>("lightmapScaleOffset");
    };
    using C = Camera;
    // clearFlags and rect go through accessors that trade the enum for an int and the Rect for a
    // vec4. A clearFlags of 7 lies outside 1 to 4 and leaves the mode as it was; a rect of (0.5,
    // 0, 0.5, 1) covers the right half.
    registry.Register<C>(Fields<C>()
                             .Property<&C::Orthographic, &C::SetOrthographic>("orthographic")
                             .Property<&C::FieldOfView, &C::SetFieldOfView>("fieldOfView")
                             .Property<&C::OrthographicSize, &C::SetOrthographicSize>("orthographicSize")
                             .Property<&C::NearClipPlane, &C::SetNearClipPlane>("nearClipPlane")
                             .Property<&C::FarClipPlane, &C::SetFarClipPlane>("farClipPlane")
                             .Property<&C::Depth, &C::SetDepth>("depth")
                             .Property<&C::CullingMask, &C::SetCullingMask>("cullingMask")
                             .Property<&C::ClearFlagsValue, &C::SetClearFlagsValue>("clearFlags")
                             .Property<&C::BackgroundColor, &C::SetBackgroundColor>("backgroundColor")
                             .Property<&C::RectValue, &C::SetRectValue>("rect")
                             .Reference<&C::targetTexture_>("targetTexture"));
    using S = SpriteRenderer;
    // The sorting fields are listed by hand because this type does not pass through
    // rendererFields, so it gets no material or light map fields either.
    registry.Register<S>(Fields<S>()
                             .Reference<&S::sprite_>("sprite")
                             .Property<&S::Color, &S::SetColor>("color")
                             .Property<&S::FlipX, &S::SetFlipX>("flipX")
                             .Property<&S::FlipY, &S::SetFlipY>("flipY")
                             .Property<&S::SortingLayer, &S::SetSortingLayer>("sortingLayer")
                             .Property<&S::SortingOrder, &S::SetSortingOrder>("sortingOrder"));
    // The mesh in use is the one field; copy_, which marks the mesh this filter has to destroy,
    // stays out of the registry.
    registry.Register<MeshFilter>(Fields<MeshFilter>().Reference<&MeshFilter::mesh_>("mesh"));
    registry.Register<MeshRenderer>(rendererFields(Fields<MeshRenderer>()));
    using K = SkinnedMeshRenderer;
    registry.Register<K>(
        rendererFields(Fields<K>()).Reference<&K::mesh_>("sharedMesh").ReferenceList<&K::bones_>("bones"));
    using L = LineRenderer;
    // The positions have no field here; code sets them through SetPosition or SetPositions.
    registry.Register<L>(rendererFields(Fields<L>())
                             .Property<&L::StartWidth, &L::SetStartWidth>("startWidth")
                             .Property<&L::EndWidth, &L::SetEndWidth>("endWidth")
                             .Property<&L::StartColor, &L::SetStartColor>("startColor")
                             .Property<&L::EndColor, &L::SetEndColor>("endColor")
                             .Property<&L::UseWorldSpace, &L::SetUseWorldSpace>("useWorldSpace"));
    using T = Terrain;
    // Refers takes no name, so its place in the chain ties it to the property before it: keep each
    // one directly after its own property when adding fields.
    registry.Register<T>(Fields<T>()
                             .Property<&T::HeightmapResolution, &T::SetHeightmapResolution>("heightmapResolution")
                             .Property<&T::Size, &T::SetSize>("size")
                             .Property<&T::HeightList, &T::SetHeightList>("heights")
                             .Property<&T::DataField, &T::SetDataField>("terrainData")
                             .Refers<TerrainData>()
                             .Property<&T::MaterialField, &T::SetMaterialField>("materialTemplate")
                             .Refers<Material>()
                             .Property<&T::LightmapIndex, &T::SetLightmapIndex>("lightmapIndex")
                             .Property<&T::LightmapScaleOffset, &T::SetLightmapScaleOffset>("lightmapScaleOffset"));
}

} // namespace lumbera
