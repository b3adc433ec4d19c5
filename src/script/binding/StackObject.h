#pragma once

#include "engine/core/ObjectRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "script/binding/BindingRegistry.h"
#include "script/binding/Stack.h"

#include <string>
#include <type_traits>

namespace lumbera {
class Engine;
}

namespace lumbera::script {

// Pushes the object's one userdata; nil for null or a destroyed object.
void PushObject(lua_State* L, Object* object);

template <class T> inline constexpr bool kIsObject = std::is_base_of_v<Object, T>;
// The calling state is an incomplete type, which is_base_of cannot look into.
template <> inline constexpr bool kIsObject<lua_State> = false;

namespace detail {

// Whether the object behind a handle is a T. The handle's class decides without a virtual call in the usual
// case; the object itself answers for types that are not registered.
template <class T> bool HandleIsA(const ObjectHandle& h, const Object* o) {
    if constexpr (std::is_same_v<T, Object>)
        return true;
    else
        return h.cls->type->IsA(T::StaticType()) || (o && o->Is<T>());
}

template <class T, bool kNilAllowed> std::string ExpectedObject() {
    return ObjectKind(T::StaticType()) + (kNilAllowed ? " or nil" : "");
}

template <class T, bool kNilAllowed> [[noreturn, gnu::cold, gnu::noinline]] void NotAnObject(lua_State* L, int idx) {
    ArgError(L, idx, ExpectedObject<T, kNilAllowed>());
}

// The live T at idx; a Lua error for anything else, a destroyed object included.
template <class T, bool kNilAllowed = false> T& GetObject(lua_State* L, int idx) {
    ObjectHandle* h = ToHandle(L, idx);
    if (!h) [[unlikely]]
        NotAnObject<T, kNilAllowed>(L, idx);
    Object* o = h->registry->Resolve(h->id);
    if (!o || o->IsDestroyed()) [[unlikely]]
        DeadObjectError(L, idx, *h);
    if (!HandleIsA<T>(*h, o)) [[unlikely]]
        NotAnObject<T, kNilAllowed>(L, idx);
    return static_cast<T&>(*o);
}

template <class T> bool IsObject(lua_State* L, int idx) {
    const ObjectHandle* h = ToHandle(L, idx);
    return h && HandleIsA<T>(*h, nullptr);
}

} // namespace detail

// An engine object taken by reference: present and alive.
template <class T> struct Stack<T, std::enable_if_t<kIsObject<T>>> : StackArg {
    static bool Is(lua_State* L, int idx) { return detail::IsObject<T>(L, idx); }
    static T& Get(lua_State* L, int idx) { return detail::GetObject<T>(L, idx); }
    static void Push(lua_State* L, const T& v) { PushObject(L, const_cast<T*>(&v)); }
    static std::string Kind(lua_State*) { return detail::ExpectedObject<T, false>(); }
};

// An engine object taken by pointer: nil (or left out) is null; a destroyed object is an error.
template <class T> struct Stack<T*, std::enable_if_t<kIsObject<T>>> : StackArg {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || detail::IsObject<T>(L, idx); }
    static T* Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        return &detail::GetObject<T, true>(L, idx);
    }
    static void Push(lua_State* L, const T* v) { PushObject(L, const_cast<T*>(v)); }
    static std::string Kind(lua_State*) { return detail::ExpectedObject<T, true>(); }
};

// The optional-object kind: nil and destroyed objects both give an empty reference, never an error, so
// scripts can ask about objects that may be gone. Another type is still an error.
template <class T> struct Stack<Ref<T>> : StackArg {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || detail::IsObject<T>(L, idx); }
    static Ref<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        ObjectHandle* h = ToHandle(L, idx);
        if (!h) [[unlikely]]
            detail::NotAnObject<T, true>(L, idx);
        Object* o = h->registry->Resolve(h->id);
        if (!o || o->IsDestroyed()) return {};
        if (!detail::HandleIsA<T>(*h, o)) [[unlikely]]
            detail::NotAnObject<T, true>(L, idx);
        return Ref<T>(static_cast<T*>(o));
    }
    static void Push(lua_State* L, const Ref<T>& v) { PushObject(L, v.Get()); }
    static std::string Kind(lua_State*) { return detail::ExpectedObject<T, true>(); }
};

// The engine of the calling script state; takes no Lua value.
Engine* EngineOfState(lua_State* L);
template <> struct Stack<Engine> {
    static constexpr int kArgs = 0;
    static constexpr bool kOptional = false;
    static bool Is(lua_State*, int) { return true; }
    static Engine& Get(lua_State* L, int) {
        Engine* e = EngineOfState(L);
        if (!e) [[unlikely]]
            MemberError(L, "this script state has no engine");
        return *e;
    }
};

} // namespace lumbera::script
