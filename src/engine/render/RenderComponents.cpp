#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void RegisterRenderComponents(ComponentRegistry& registry) {
    using C = Camera;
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
    registry.Register<S>(Fields<S>()
                             .Reference<&S::sprite_>("sprite")
                             .Property<&S::Color, &S::SetColor>("color")
                             .Property<&S::FlipX, &S::SetFlipX>("flipX")
                             .Property<&S::FlipY, &S::SetFlipY>("flipY")
                             .Property<&S::SortingLayer, &S::SetSortingLayer>("sortingLayer")
                             .Property<&S::SortingOrder, &S::SetSortingOrder>("sortingOrder"));
}

} // namespace lumbera
