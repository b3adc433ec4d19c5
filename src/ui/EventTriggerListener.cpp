/*
 * Finds an object's listener or adds one, so repeated calls share the same callbacks.
 */
#include "ui/EventTriggerListener.h"

#include "engine/scene/SceneObject.h"

namespace lumbera {

EventTriggerListener& EventTriggerListener::Get(SceneObject& obj) {
    if (auto* c = obj.GetComponent<EventTriggerListener>()) return *c;
    return *obj.AddComponent<EventTriggerListener>();
}

} // namespace lumbera
