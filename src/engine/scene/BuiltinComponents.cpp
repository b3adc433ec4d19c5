#include "engine/scene/BuiltinComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/RectTransform.h"

namespace lumbera {

namespace {

std::vector<FieldDescriptor> TransformFields() {
    auto tr = [](Component& c) -> Transform& { return static_cast<Transform&>(c); };
    auto ctr = [](const Component& c) -> const Transform& { return static_cast<const Transform&>(c); };
    return {
        {"localPosition", [=](const Component& c) { return FieldValue(ctr(c).LocalPosition()); },
         [=](Component& c, const FieldValue& v) {
             if (auto* p = std::get_if<glm::vec3>(&v)) tr(c).SetLocalPosition(*p);
         },
         FieldKind::Vec3},
        {"localRotation", [=](const Component& c) { return FieldValue(ctr(c).LocalRotation()); },
         [=](Component& c, const FieldValue& v) {
             if (auto* p = std::get_if<glm::quat>(&v)) tr(c).SetLocalRotation(*p);
         },
         FieldKind::Quat},
        {"localScale", [=](const Component& c) { return FieldValue(ctr(c).LocalScale()); },
         [=](Component& c, const FieldValue& v) {
             if (auto* p = std::get_if<glm::vec3>(&v)) tr(c).SetLocalScale(*p);
         },
         FieldKind::Vec3},
    };
}

template <class Get, class Set> FieldDescriptor RectField(std::string name, Get get, Set set) {
    using Value = std::decay_t<decltype(get(std::declval<const RectTransform&>()))>;
    return {std::move(name),
            [get](const Component& c) { return FieldValue(get(static_cast<const RectTransform&>(c))); },
            [set](Component& c, const FieldValue& v) {
                using V = std::decay_t<decltype(get(std::declval<const RectTransform&>()))>;
                if (auto* p = std::get_if<V>(&v)) set(static_cast<RectTransform&>(c), *p);
            },
            FieldKindOf<Value>()};
}

std::vector<FieldDescriptor> RectTransformFields() {
    // The anchored position carries the local position of a UI rectangle, so it comes after the anchors.
    return {
        RectField(
            "anchorMin", [](const RectTransform& r) { return r.AnchorMin(); },
            [](RectTransform& r, glm::vec2 v) { r.SetAnchorMin(v); }),
        RectField(
            "anchorMax", [](const RectTransform& r) { return r.AnchorMax(); },
            [](RectTransform& r, glm::vec2 v) { r.SetAnchorMax(v); }),
        RectField(
            "pivot", [](const RectTransform& r) { return r.Pivot(); },
            [](RectTransform& r, glm::vec2 v) { r.SetPivot(v); }),
        RectField(
            "sizeDelta", [](const RectTransform& r) { return r.SizeDelta(); },
            [](RectTransform& r, glm::vec2 v) { r.SetSizeDelta(v); }),
        RectField(
            "anchoredPosition3D", [](const RectTransform& r) { return r.AnchoredPosition3D(); },
            [](RectTransform& r, glm::vec3 v) { r.SetAnchoredPosition3D(v); }),
    };
}
} // namespace

void RegisterBuiltinComponents(ComponentRegistry& registry) {
    registry.Register<Transform>(TransformFields());
    auto rectFields = TransformFields();
    std::erase_if(rectFields, [](const FieldDescriptor& f) { return f.name == "localPosition"; });
    for (auto& f : RectTransformFields()) rectFields.push_back(std::move(f));
    // Registered on its own list: a UI rectangle's local position is derived, not stored.
    ComponentType& rect = registry.Register<RectTransform>();
    rect.fields = std::move(rectFields);
}

} // namespace lumbera
