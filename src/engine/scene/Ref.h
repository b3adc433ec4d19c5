#pragma once

#include "engine/core/ObjectRegistry.h"
#include "engine/scene/Object.h"

#include <cstddef>
#include <type_traits>

namespace lumbera {

// A reference to an engine object that may be destroyed while the reference is kept: the id is resolved on
// every use, so a destroyed object reads as absent instead of dangling.
template <class T> class Ref {
public:
    using Type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object); // NOLINT: implicit on purpose, like a pointer
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : registry_(other.Registry()), id_(other.Id()) {}

    // Present and not destroyed.
    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }
    T* Get() const {
        if (!registry_) return nullptr;
        Object* o = registry_->Resolve(id_);
        return o && !o->IsDestroyed() ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    ObjectId Id() const { return id_; }
    const ObjectRegistry* Registry() const { return registry_; }
    void Reset() { *this = Ref(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

private:
    const ObjectRegistry* registry_ = nullptr;
    ObjectId id_;
};

template <class T>
Ref<T>::Ref(T* object) : registry_(object ? &object->Registry() : nullptr), id_(object ? object->Id() : ObjectId{}) {}

} // namespace lumbera
