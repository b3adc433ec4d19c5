#pragma once

#include "engine/core/ObjectId.h"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <utility>

namespace lumbera {
class ObjectRegistry;
}

namespace lumbera::script {

struct ClassInfo;

// First word of every userdata the binding layer makes. Together with the exact payload size it tells our
// userdata from anyone else's before any other field is read.
inline constexpr uint64_t kObjectMagic = 0x4c424f424a454354ull; // "LBOBJECT"
inline constexpr uint64_t kValueMagic = 0x4c4256414c554553ull;  // "LBVALUES"

// What a script holds for an engine object: the id, resolved in the registry on every use.
struct ObjectHandle {
    uint64_t magic;
    const ClassInfo* cls; // the most-derived registered class of the object
    const ObjectRegistry* registry;
    ObjectId id;
};

// Identity of a C++ value type boxed in a userdata: only the address matters.
template <class T> inline constexpr char kValueTypeKey = 0;
template <class T> const void* ValueKey() { return &kValueTypeKey<T>; }

// A C++ value owned by a userdata (vectors, colours, ...).
template <class T> struct ValueBox {
    static_assert(alignof(T) <= alignof(uint64_t), "Lua userdata memory is only 8-byte aligned");
    template <class... A>
    explicit ValueBox(A&&... args) : magic(kValueMagic), key(ValueKey<T>()), value(std::forward<A>(args)...) {}
    uint64_t magic;
    const void* key;
    T value;
};

// Our object handle at idx, or null for anything else (light userdata, foreign userdata, other values).
inline ObjectHandle* ToHandle(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || lua_objlen(L, idx) != sizeof(ObjectHandle)) return nullptr;
    auto* h = static_cast<ObjectHandle*>(p);
    return h->magic == kObjectMagic ? h : nullptr;
}

// The boxed T at idx, or null.
template <class T> ValueBox<T>* ToBox(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || lua_objlen(L, idx) != sizeof(ValueBox<T>)) return nullptr;
    auto* b = static_cast<ValueBox<T>*>(p);
    return b->magic == kValueMagic && b->key == ValueKey<T>() ? b : nullptr;
}

// __gc of boxes whose value needs destroying.
template <class T> int DestroyBox(lua_State* L) {
    if (ValueBox<T>* b = ToBox<T>(L, 1)) {
        b->magic = 0; // a box resurrected by another finaliser no longer reads as a value
        std::destroy_at(&b->value);
    }
    return 0;
}

} // namespace lumbera::script
