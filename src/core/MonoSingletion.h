#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"

namespace lumbera {

// Finds the recorded component of type T, else the first active one in the scene, else makes a scene
// object named after the type with a new T. The record lives in the engine.
template <class T> T* FindOrCreateComponent(Engine& engine) {
    Ref<T>& slot = engine.ComponentSingletonSlot<T>();
    if (!slot.Alive()) slot = Ref<T>(engine.FindComponent<T>(true));
    if (!slot.Alive()) slot = Ref<T>(engine.CreateObject(T::StaticType().name)->template AddComponent<T>());
    return slot.Get();
}

// Base of the manager components: `Instance` finds or creates the one component of the running engine.
template <class T> class MonoSingletion : public Component {
public:
    using Component::Component;
    static T* Instance() { return Instance(Engine::Running()); }
    static T* Instance(Engine& engine) { return FindOrCreateComponent<T>(engine); }
};

} // namespace lumbera
