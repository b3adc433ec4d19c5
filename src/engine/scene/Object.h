#pragma once

#include "engine/core/ObjectId.h"
#include "engine/core/TypeInfo.h"

#include <string>

namespace lumbera {

class Engine;
class ObjectRegistry;

// Base of every engine object that code or scripts keep: scene objects, components and assets.
// The registry hands out the id at construction and releases it at destruction.
class Object {
public:
    explicit Object(Engine& engine);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType() {
        static const TypeInfo info{"Object", nullptr};
        return info;
    }
    virtual const TypeInfo& Type() const { return StaticType(); }
    template <class T> bool Is() const { return Type().IsA(T::StaticType()); }

    ObjectId Id() const { return id_; }
    Engine& GetEngine() const { return *engine_; }
    const ObjectRegistry& Registry() const;

    // True from the moment a destroy is carried out (not merely requested).
    bool IsDestroyed() const { return destroyed_; }
    // True once a deferred destroy was requested; the object stays usable until the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class TreeBuilder;
    Engine* engine_;
    ObjectId id_;
    bool destroyed_ = false;
    bool destroyPending_ = false;
};

// Checked downcast on engine types; null when the object is not a T.
template <class T> T* Cast(Object* o) { return o && o->Is<T>() ? static_cast<T*>(o) : nullptr; }
template <class T> const T* Cast(const Object* o) { return o && o->Is<T>() ? static_cast<const T*>(o) : nullptr; }

} // namespace lumbera
