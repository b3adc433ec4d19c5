/*
 * Forwards the component's frame events to global Lua functions and manages the life of the state
 * that receives them. Awake only creates a state; StartState starts it and sets driverAttached_,
 * without which Drive calls nothing. CloseState hands the state over to the registry, and Update
 * collects such retired states.
 */
#include "script/state/ScriptHost.h"

#include "engine/scene/Engine.h"
#include "script/state/ScriptApiRegistry.h"

#include <array>

namespace lumbera::script {

ScriptHost::ScriptHost(SceneObject& owner) : Component(owner) {}

// The engine may be half torn down here: the state just goes, without the registry.
ScriptHost::~ScriptHost() = default;

ScriptState& ScriptHost::CreateState() {
    CloseState();
    auto& registry = GetEngine().Singleton<ScriptApiRegistry>();
    state_ = std::make_unique<ScriptState>(GetEngine(), registry.NextGeneration(), registry.BasePaths());
    return *state_;
}

void ScriptHost::StartState(std::string searchDir) {
    if (!state_) CreateState();
    state_->AddSearchDir(std::move(searchDir));
    state_->Start();
    // Set last, so an exception from the steps above leaves the frame events detached.
    driverAttached_ = true;
}

void ScriptHost::CloseState() {
    driverAttached_ = false;
    if (!state_) return;
    // A state closed from inside one of its own calls must outlive that call.
    GetEngine().Singleton<ScriptApiRegistry>().Retire(std::move(state_));
}

void ScriptHost::Awake() { CreateState(); }

void ScriptHost::Drive(const char* name, std::span<const ScriptValue> args) {
    if (!driverAttached_ || !state_ || !state_->Started()) return;
    state_->CallGlobalIfFunction(name, args);
}

// Retired states are collected before this frame's script call, and also when no state is being
// driven.
void ScriptHost::Update() {
    GetEngine().Singleton<ScriptApiRegistry>().CollectRetired();
    const Time& time = GetEngine().GetTime();
    const std::array<ScriptValue, 2> args{time.deltaTime, time.unscaledDeltaTime};
    Drive("Update", args);
}

void ScriptHost::LateUpdate() { Drive("LateUpdate", {}); }

void ScriptHost::FixedUpdate() {
    const std::array<ScriptValue, 1> args{GetEngine().GetTime().fixedDeltaTime};
    Drive("FixedUpdate", args);
}

void ScriptHost::OnDestroy() { CloseState(); }

} // namespace lumbera::script
