#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/Component.h"
#include "script/state/ScriptState.h"

#include <memory>
#include <string>

namespace lumbera::script {

// The component that hosts the one script state of the engine and drives the scripts' per-frame events:
// while a started state defines them, global Update(deltaTime, unscaledDeltaTime) runs every frame,
// LateUpdate() after it, and FixedUpdate(fixedDeltaTime) on every fixed step.
class ScriptHost : public lumbera::Component {
    LUMBERA_TYPE(ScriptHost, Component)
public:
    explicit ScriptHost(SceneObject& owner);
    ~ScriptHost() override;

    // A new state (generation one above the last); the current one, if any, is closed first.
    ScriptState& CreateState();
    // Adds the search directory, starts the state (creating one when there is none) and attaches the frame driver.
    void StartState(std::string searchDir);
    // Detaches the frame driver and closes the state; its references become absent.
    void CloseState();
    ScriptState* State() const { return state_.get(); }
    bool IsRunning() const { return state_ && state_->Started(); }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // The frame driver's call: global `name` with args, when the state runs and defines it.
    void Drive(const char* name, std::span<const ScriptValue> args);

    std::unique_ptr<ScriptState> state_;
    bool driverAttached_ = false;
};

} // namespace lumbera::script
