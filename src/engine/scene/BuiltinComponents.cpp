#include "engine/scene/BuiltinComponents.h"

#include "engine/scene/Fields.h"
#include "engine/scene/RectTransform.h"

namespace lumbera {

void RegisterBuiltinComponents(ComponentRegistry& registry) {
    registry.Register<Transform>(Fields<Transform>()
                                     .Property<&Transform::LocalPosition, &Transform::SetLocalPosition>("localPosition")
                                     .Property<&Transform::LocalRotation, &Transform::SetLocalRotation>("localRotation")
                                     .Property<&Transform::LocalScale, &Transform::SetLocalScale>("localScale"));
    // The anchored position carries the local position of a UI rectangle, so it comes after the anchors.
    using R = RectTransform;
    ComponentType& rect =
        registry.Register<R>(Fields<R>()
                                 .Property<&R::AnchorMin, &R::SetAnchorMin>("anchorMin")
                                 .Property<&R::AnchorMax, &R::SetAnchorMax>("anchorMax")
                                 .Property<&R::Pivot, &R::SetPivot>("pivot")
                                 .Property<&R::SizeDelta, &R::SetSizeDelta>("sizeDelta")
                                 .Property<&R::AnchoredPosition3D, &R::SetAnchoredPosition3D>("anchoredPosition3D"));
    // A UI rectangle's local position is derived from its anchored position, not stored.
    std::erase_if(rect.fields, [](const FieldDescriptor& f) { return f.name == "localPosition"; });
}

} // namespace lumbera
