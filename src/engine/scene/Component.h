#pragma once

#include "engine/scene/Object.h"

#include <functional>
#include <string>
#include <string_view>

namespace lumbera {

class FrameTask;
class SceneObject;
class TaskHandle;
class Transform;

// Base of everything attached to a scene object. The engine calls the moments below; a derived component
// overrides the ones it needs, replacing the base's step of that kind.
class Component : public Object {
    LUMBERA_TYPE(Component, Object)
public:
    explicit Component(SceneObject& owner);
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }

    // Frame tasks run until they finish, are stopped, or the component is disabled or destroyed.
    TaskHandle StartTask(FrameTask task);
    void StopTask(const TaskHandle& task);
    void StopAllTasks();
    // Calls fn after seconds of game time, even while the component is inactive; dropped if it is destroyed.
    void Invoke(std::function<void()> fn, double seconds);

    // Moments, in the engine's order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationQuit() {}
    // A named message with one text, as the host delivers them to a scene object; true when handled.
    virtual bool OnMessage(std::string_view /*method*/, const std::string& /*text*/) { return false; }

    // Whether the component takes part in per-frame calls at all; the transform does not.
    virtual bool Steps() const { return true; }

private:
    friend class Engine;
    friend class TreeBuilder;
    friend class SceneObject;
    SceneObject* owner_;
    bool enabled_ = true;
    bool started_ = false;
    bool enableNotified_ = false;   // OnEnable was sent and OnDisable not yet
    size_t stepIndex_ = size_t(-1); // slot in the engine's per-frame list
};

} // namespace lumbera
