#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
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
}

} // namespace lumbera
