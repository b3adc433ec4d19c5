#pragma once

#include "script/binding/BindingRegistry.h"
#include "script/binding/BindingThunk.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace lumbera::script {

// Declarative registration of one class in one script state, e.g.
//
//   Class<SceneObject>(L, "SceneObject")
//       .Static<&NewObject>("New")
//       .Property<&SceneObject::Name, &SceneObject::SetName>("name")
//       .Method<&SceneObject::SetActive>("SetActive");
//
// T is an engine object class (scripts hold ids; its registered base classes' members are inherited), or any
// other C++ value type (boxed in a userdata; an empty tag type gives a table of static members only).
// Members of one name given several functions are overloads. A function bound as a method takes self as the
// object of a member function pointer or as the first parameter of a free function. Parameters:
//   bool, numbers, enums, std::string(_view), const char*, byte arrays (std::vector<uint8_t>, as strings),
//   std::vector<T> (tables), std::optional<T> (nil), engine objects (T& present, T* nil allowed, Ref<T> nil
//   or destroyed allowed), value classes, std::function (delegates made from script functions),
//   ScriptFunction, ScriptTable, and, taking no argument, lua_State* and Engine&.
// A non-const lvalue reference to a plain value is an out parameter, returned after the result.
// Instance members of registered base classes are copied into derived classes (also members added to a base
// later); static members belong to their own class. Member functions of a plain base class that is not an
// engine object bind as members of T. Reading or calling a missing member is an error naming
// the class and key, and so is writing a read-only property.
template <class T> class Class {
public:
    Class(lua_State* L, std::string_view name) : L_(L), bindings_(Bindings::Of(L)), cls_(Open(L, name)) {}

    template <auto... Fs> Class& Method(const std::string& name) {
        bindings_.SetMember(L_, cls_, name,
                            Member{detail::ThunkFor<CallKind::Method, detail::SelfAs<T, Fs>()...>(), nullptr, nullptr});
        return *this;
    }
    // A read-only property without a setter.
    template <auto Get, auto Set = nullptr> Class& Property(const std::string& name) {
        bindings_.SetMember(L_, cls_, name,
                            Member{nullptr, detail::ThunkFor<CallKind::Getter, detail::SelfAs<T, Get>()>(),
                                   SetterOf<CallKind::Setter, Set>()});
        return *this;
    }
    // A data member as a read-write property.
    template <auto P> Class& Field(const std::string& name) {
        return Property<&detail::Field<P>::Get, &detail::Field<P>::Set>(name);
    }
    template <auto... Fs> Class& Static(const std::string& name) {
        bindings_.SetStatic(L_, cls_, name, detail::ThunkFor<CallKind::Static, Fs...>());
        return *this;
    }
    template <auto Get, auto Set = nullptr> Class& StaticProperty(const std::string& name) {
        bindings_.SetStaticProperty(L_, cls_, name, detail::ThunkFor<CallKind::StaticGetter, Get>(),
                                    SetterOf<CallKind::StaticSetter, Set>());
        return *this;
    }
    // A metamethod ("__add", "__tostring", ...); its functions take every operand as a parameter.
    template <auto... Fs> Class& Meta(const std::string& name) {
        bindings_.SetMeta(L_, cls_, name, detail::ThunkFor<CallKind::Meta, Fs...>());
        return *this;
    }
    // Hand-written functions, for the rare member the declarations cannot express.
    Class& RawMethod(const std::string& name, lua_CFunction fn) {
        bindings_.SetMember(L_, cls_, name, Member{fn, nullptr, nullptr});
        return *this;
    }
    Class& RawStatic(const std::string& name, lua_CFunction fn) {
        bindings_.SetStatic(L_, cls_, name, fn);
        return *this;
    }

    // Another class as a member of this one (Outer.Inner) instead of a global of its own.
    template <class U> Class& Nest(const std::string& name, const Class<U>& inner) {
        bindings_.Nest(L_, cls_, name, inner.Info());
        return *this;
    }

    const ClassInfo& Info() const { return cls_; }

private:
    template <CallKind K, auto Set> static constexpr lua_CFunction SetterOf() {
        if constexpr (std::is_null_pointer_v<decltype(Set)>)
            return nullptr;
        else
            return detail::ThunkFor<K, detail::SelfAs<T, Set>()>();
    }
    static ClassInfo& Open(lua_State* L, std::string_view name) {
        Bindings& b = Bindings::Of(L);
        if constexpr (kIsObject<T>)
            return b.ObjectClass(L, T::StaticType(), name);
        else
            return b.ValueClass(L, ValueKey<T>(), name, std::is_trivially_destructible_v<T> ? nullptr : &DestroyBox<T>);
    }

    lua_State* L_;
    Bindings& bindings_;
    ClassInfo& cls_;
};

// A constructor as a static function: Static<Ctor<glm::vec3, float, float, float>>("New").
template <class T, class... A> inline constexpr auto Ctor = &detail::ConstructWith<T, A...>;

} // namespace lumbera::script
