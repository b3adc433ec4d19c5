/*
 * Turns member function pointers into MethodDescriptors that are called with a Component and a
 * FieldValue. Method passes its pointer to Bind, where the overload and the parameter type choose
 * both the argument kind and the lambda that unpacks the value. The collected list converts to the
 * vector of descriptors.
 */
#pragma once

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumbera {

// Declarative method lists for ComponentRegistry::Register, the methods a template may connect widget events
// to, one line per method:
//
//     registry.Register<UIMessageBox>(Fields<UIMessageBox>()..., Methods<UIMessageBox>()
//         .Method<&UIMessageBox::OnClickSureBtn>("OnClickSureBtn"));
//
// A method takes nothing, a bool, a number (float or double) or an engine object (a pointer to it).
template <class T> class Methods {
public:
    template <auto F> Methods& Method(std::string name) {
        MethodDescriptor d;
        d.name = std::move(name);
        Bind(d, F);
        methods_.push_back(std::move(d));
        return *this;
    }

    operator std::vector<MethodDescriptor>() const { return methods_; }

private:
    template <class C> static void Bind(MethodDescriptor& d, void (C::*f)()) {
        d.arg = MethodArgKind::None;
        // The cast to T is unchecked, so the caller must pass a component that is a T;
        // InvokePersistentCalls looks the descriptor up by the target's own type.
        d.call = [f](Component& c, const FieldValue&) { (static_cast<T&>(c).*f)(); };
    }
    template <class C, class A> static void Bind(MethodDescriptor& d, void (C::*f)(A)) {
        using V = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<V, bool>) {
            d.arg = MethodArgKind::Bool;
            d.call = [f](Component& c, const FieldValue& v) {
                if (auto* b = std::get_if<bool>(&v)) (static_cast<T&>(c).*f)(*b);
            };
        } else if constexpr (std::is_floating_point_v<V>) {
            d.arg = MethodArgKind::Float;
            d.call = [f](Component& c, const FieldValue& v) {
                // A value of another kind makes no call; an int64_t is not converted here, unlike
                // for a floating-point field.
                if (auto* x = std::get_if<double>(&v)) (static_cast<T&>(c).*f)(static_cast<V>(*x));
            };
        } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<Object, std::remove_pointer_t<V>>) {
            using U = std::remove_pointer_t<V>;
            d.arg = MethodArgKind::Object;
            d.call = [f](Component& c, const FieldValue& v) {
                // Unlike the kinds above, an absent, dead or wrongly typed object still makes the
                // call, with null, so a connected method must cope with null.
                auto* r = std::get_if<ObjectRefValue>(&v);
                (static_cast<T&>(c).*f)(r ? Cast<U>(ResolveFieldObject(c, r->id)) : nullptr);
            };
        } else {
            // The condition depends on V and is false in this branch, so the build stops only for
            // an unsupported parameter type.
            static_assert(std::is_same_v<V, bool>, "a connectable method takes nothing, a bool, a number or an object");
        }
    }

    std::vector<MethodDescriptor> methods_;
};

} // namespace lumbera
