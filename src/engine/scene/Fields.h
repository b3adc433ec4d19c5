#pragma once

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Object.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumbera {

// Logs that a field refused a value of another kind: "Cannot set field 'delayTime' of Delay on 'Banner': not a
// number".
void RefuseFieldValue(const Component& c, const char* typeName, const std::string& field, FieldKind expected);
// Logs that a reference field was given an object of another type.
void RefuseFieldObject(const Component& c, const char* typeName, const std::string& field, const char* expected);
// The live object of that id in the component's engine, or null.
Object* ResolveFieldObject(const Component& c, ObjectId id);

// Declarative field lists for ComponentRegistry::Register, one line per field:
//
//     registry.Register<Delay>(Fields<Delay>().Field<&Delay::delayTime>("delayTime"));
//     Fields<RectTransform>().Property<&RectTransform::Pivot, &RectTransform::SetPivot>("pivot")
//
// A field's kind follows its C++ type (bool, any integer or enumeration (as its number), float or double,
// std::string, glm vectors and quaternions, ObjectRefValue, lists of those); numbers of either kind fill a number
// field. A value of another kind is refused with one warning naming the field, the type and the object, and the field
// keeps its value.
template <class T> class Fields {
public:
    template <auto Member> Fields& Field(std::string name) {
        using M = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        return Add<M>(
            std::move(name), [](const T& c) -> const M& { return c.*Member; },
            [](T& c, M v) { c.*Member = std::move(v); });
    }

    template <auto Getter, auto Setter> Fields& Property(std::string name) {
        using M = std::remove_cvref_t<decltype((std::declval<const T&>().*Getter)())>;
        return Add<M>(
            std::move(name), [](const T& c) -> M { return (c.*Getter)(); },
            [](T& c, M v) { (c.*Setter)(std::move(v)); });
    }

    // A Ref<U> member, stored as the object's id. An object of another type (or none that is alive) clears the
    // reference, with one warning when it was of another type.
    template <auto Member> Fields& Reference(std::string name) {
        using R = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        using U = typename R::Type;
        FieldDescriptor d;
        d.kind = FieldKind::ObjectRef;
        d.refType = &U::StaticType();
        d.get = [](const Component& c) { return FieldValue(ObjectRefValue{(static_cast<const T&>(c).*Member).Id()}); };
        d.set = [name](Component& c, const FieldValue& v) {
            auto* r = std::get_if<ObjectRefValue>(&v);
            if (!r) return RefuseFieldValue(c, T::StaticType().name, name, FieldKind::ObjectRef);
            Object* o = ResolveFieldObject(c, r->id);
            if (o && !o->Is<U>()) RefuseFieldObject(c, T::StaticType().name, name, U::StaticType().name);
            static_cast<T&>(c).*Member = R(Cast<U>(o));
        };
        d.name = std::move(name);
        fields_.push_back(std::move(d));
        return *this;
    }

    // A std::vector<Ref<U>> member, stored as the objects' ids in order. A slot whose object is of another type
    // (one warning) or not alive stays in the list as an empty reference, so indices keep their meaning.
    template <auto Member> Fields& ReferenceList(std::string name) {
        using L = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        using R = typename L::value_type;
        using U = typename R::Type;
        FieldDescriptor d;
        d.kind = FieldKind::ObjectRefList;
        d.refType = &U::StaticType();
        d.get = [](const Component& c) {
            std::vector<ObjectRefValue> ids;
            for (const R& r : static_cast<const T&>(c).*Member) ids.push_back(ObjectRefValue{r.Id()});
            return FieldValue(std::move(ids));
        };
        d.set = [name](Component& c, const FieldValue& v) {
            auto* list = std::get_if<std::vector<ObjectRefValue>>(&v);
            if (!list) return RefuseFieldValue(c, T::StaticType().name, name, FieldKind::ObjectRefList);
            L refs;
            for (const ObjectRefValue& r : *list) {
                Object* o = ResolveFieldObject(c, r.id);
                if (o && !o->Is<U>()) RefuseFieldObject(c, T::StaticType().name, name, U::StaticType().name);
                refs.push_back(R(Cast<U>(o)));
            }
            static_cast<T&>(c).*Member = std::move(refs);
        };
        d.name = std::move(name);
        fields_.push_back(std::move(d));
        return *this;
    }

    // A std::vector<PersistentCall> member: the template's connections of an event that passes callArg.
    template <auto Member> Fields& Calls(std::string name, MethodArgKind callArg = MethodArgKind::None) {
        Field<Member>(std::move(name));
        fields_.back().callArg = callArg;
        return *this;
    }

    // The class the last field's references point at (a field whose values hold references to objects of the
    // template, such as renderer light map parts).
    template <class U> Fields& Refers() {
        fields_.back().refType = &U::StaticType();
        return *this;
    }

    operator std::vector<FieldDescriptor>() const { return fields_; }

private:
    // The alternative of FieldValue a C++ field type is stored as.
    template <class M>
    using Stored = std::conditional_t<std::is_same_v<M, bool>, bool,
                                      std::conditional_t<std::is_integral_v<M> || std::is_enum_v<M>, int64_t,
                                                         std::conditional_t<std::is_floating_point_v<M>, double, M>>>;

    template <class M, class Get, class Set> Fields& Add(std::string name, Get get, Set set) {
        using S = Stored<M>;
        static_assert(FieldKindOf<S>() != FieldKind::Any, "a field's type must be one FieldValue can hold");
        FieldDescriptor d;
        d.kind = FieldKindOf<S>();
        d.get = [get](const Component& c) { return FieldValue(S(get(static_cast<const T&>(c)))); };
        d.set = [set, name](Component& c, const FieldValue& v) {
            if (auto m = As<M>(v)) return set(static_cast<T&>(c), std::move(*m));
            RefuseFieldValue(c, T::StaticType().name, name, FieldKindOf<S>());
        };
        d.name = std::move(name);
        fields_.push_back(std::move(d));
        return *this;
    }

    // The value as the field's type, or nothing when it is of another kind or out of the type's range.
    template <class M> static std::optional<M> As(const FieldValue& v) {
        if constexpr (std::is_enum_v<M>) {
            // Any number of the underlying type; the setter refuses the ones that name no value.
            auto n = As<std::underlying_type_t<M>>(v);
            if (!n) return std::nullopt;
            return static_cast<M>(*n);
        } else if constexpr (std::is_floating_point_v<M>) {
            if (auto* x = std::get_if<double>(&v)) return static_cast<M>(*x);
            if (auto* n = std::get_if<int64_t>(&v)) return static_cast<M>(*n);
            return std::nullopt;
        } else if constexpr (std::is_integral_v<M> && !std::is_same_v<M, bool>) {
            if (auto* n = std::get_if<int64_t>(&v)) {
                if (!std::in_range<M>(*n)) return std::nullopt;
                return static_cast<M>(*n);
            }
            // A whole number written with a decimal point; NaN and out-of-range values are refused.
            if (auto* x = std::get_if<double>(&v)) {
                if (!(*x >= -0x1p63 && *x < 0x1p63) || std::trunc(*x) != *x) return std::nullopt;
                auto whole = static_cast<int64_t>(*x);
                if (!std::in_range<M>(whole)) return std::nullopt;
                return static_cast<M>(whole);
            }
            return std::nullopt;
        } else {
            if (auto* p = std::get_if<Stored<M>>(&v)) return M(*p);
            return std::nullopt;
        }
    }

    std::vector<FieldDescriptor> fields_;
};

} // namespace lumbera
