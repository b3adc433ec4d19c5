/*
 * Gives components their link to the owning object and passes enabling and frame tasks on to the
 * engine. Tasks are started under the component's id, and by that id the engine stops them when
 * the component is disabled or destroyed.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tasks/TaskScheduler.h"

namespace lumbera {

Component::Component(SceneObject& owner) : Object(owner.GetEngine()), owner_(&owner) {}

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Enabling on an inactive object only records the wish; OnEnable follows when the object
    // becomes active.
    GetEngine().SetComponentEnabledState(*this, enabled && owner_->ActiveInHierarchy());
}

// Tells whether OnEnable was sent and not yet undone, rather than working it out from the flags.
bool Component::IsActiveAndEnabled() const { return enableNotified_; }

TaskHandle Component::StartTask(FrameTask task) {
    if (!IsActiveAndEnabled() || IsDestroyed()) {
        GetEngine().GetLog().Warning("Cannot start a frame task on '" + owner_->Name() + "': the " + Type().name +
                                     " is inactive");
        // The caller gets an empty handle, and the task is dropped without running.
        return {};
    }
    return GetEngine().Tasks().Start(std::move(task), Id());
}

void Component::StopTask(const TaskHandle& task) { GetEngine().Tasks().Stop(task); }

void Component::StopAllTasks() { GetEngine().Tasks().StopOwnedBy(Id()); }

void Component::Invoke(std::function<void()> fn, double seconds) {
    GetEngine().Tasks().Invoke(Id(), std::move(fn), seconds);
}

} // namespace lumbera
