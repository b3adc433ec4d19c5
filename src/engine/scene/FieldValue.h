#pragma once

#include "engine/core/ObjectId.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace lumbera {

// A reference field's value: the object it points at (none when empty).
struct ObjectRefValue {
    ObjectId id;
    friend bool operator==(const ObjectRefValue&, const ObjectRefValue&) = default;
};

// What a method a template may connect an event to takes: nothing, a bool, a number, or an object.
enum class MethodArgKind { None, Bool, Float, Object };

// A template's connection of a widget event to a method of a component: the target component, the method's
// name, and optionally a fixed argument (a bool, a number or an object reference) given instead of the
// event's own value.
struct PersistentCall {
    ObjectRefValue target;
    std::string method;
    MethodArgKind argumentKind = MethodArgKind::None; // None: the event's value, if any, is passed
    bool boolArgument = false;
    double floatArgument = 0;
    ObjectRefValue objectArgument;
    friend bool operator==(const PersistentCall&, const PersistentCall&) = default;
};

// Which part of which light map a renderer draws with: the renderer (none when absent), the index into the
// installed light map list (-1: none) and the scale x, scale y, offset x, offset y of its area there.
struct RendererInfoValue {
    ObjectRefValue renderer;
    int64_t lightmapIndex = -1;
    glm::vec4 lightmapOffsetScale{1.0f, 1.0f, 0.0f, 0.0f};
    friend bool operator==(const RendererInfoValue&, const RendererInfoValue&) = default;
};

// What a field holds, so templates can check their values before setting them. Any: the field checks itself.
enum class FieldKind {
    Any,
    Bool,
    Int,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    ObjectRef,
    ObjectRefList,
    StringList,
    PersistentCalls,
    NumberList,
    RendererInfo,
    RendererInfoList
};

// One value of a component field, as templates store it and Instantiate copies it.
using FieldValue =
    std::variant<std::monostate, bool, int64_t, double, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat,
                 ObjectRefValue, std::vector<ObjectRefValue>, std::vector<std::string>, std::vector<PersistentCall>,
                 std::vector<double>, RendererInfoValue, std::vector<RendererInfoValue>>;

template <class V> constexpr FieldKind FieldKindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<V, int64_t>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<V, double>)
        return FieldKind::Double;
    else if constexpr (std::is_same_v<V, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<V, glm::vec2>)
        return FieldKind::Vec2;
    else if constexpr (std::is_same_v<V, glm::vec3>)
        return FieldKind::Vec3;
    else if constexpr (std::is_same_v<V, glm::vec4>)
        return FieldKind::Vec4;
    else if constexpr (std::is_same_v<V, glm::quat>)
        return FieldKind::Quat;
    else if constexpr (std::is_same_v<V, ObjectRefValue>)
        return FieldKind::ObjectRef;
    else if constexpr (std::is_same_v<V, std::vector<ObjectRefValue>>)
        return FieldKind::ObjectRefList;
    else if constexpr (std::is_same_v<V, std::vector<std::string>>)
        return FieldKind::StringList;
    else if constexpr (std::is_same_v<V, std::vector<PersistentCall>>)
        return FieldKind::PersistentCalls;
    else if constexpr (std::is_same_v<V, std::vector<double>>)
        return FieldKind::NumberList;
    else if constexpr (std::is_same_v<V, RendererInfoValue>)
        return FieldKind::RendererInfo;
    else if constexpr (std::is_same_v<V, std::vector<RendererInfoValue>>)
        return FieldKind::RendererInfoList;
    else
        return FieldKind::Any;
}

} // namespace lumbera
