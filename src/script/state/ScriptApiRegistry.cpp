/*
 * Keeps script API registrations by name, the base paths, and script states that are closed but
 * still running. Retire closes a state and parks it if a call is in progress; CollectRetired later
 * destroys the parked ones whose calls have ended.
 */
#include "script/state/ScriptApiRegistry.h"

#include "script/state/ScriptState.h"

#include <algorithm>

namespace lumbera::script {

ScriptApiRegistry::ScriptApiRegistry() = default;
ScriptApiRegistry::~ScriptApiRegistry() = default;

// Replacing in place keeps a name unique and its position in the list unchanged.
void ScriptApiRegistry::Add(std::string name, Registration registration) {
    auto it =
        std::find_if(registrations_.begin(), registrations_.end(), [&](const auto& r) { return r.first == name; });
    if (it != registrations_.end())
        it->second = std::move(registration);
    else
        registrations_.emplace_back(std::move(name), std::move(registration));
}

bool ScriptApiRegistry::Has(std::string_view name) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& r) { return r.first == name; });
}

void ScriptApiRegistry::SetBasePaths(std::string luaResDir, std::string builtinDir) {
    basePaths_.luaResDir = std::move(luaResDir);
    basePaths_.builtinDir = std::move(builtinDir);
}

void ScriptApiRegistry::Retire(std::unique_ptr<ScriptState> state) {
    if (!state) return;
    state->Close();
    // A state outside any call is destroyed when the parameter goes out of scope.
    if (state->InCall()) retired_.push_back(std::move(state));
    CollectRetired();
}

void ScriptApiRegistry::CollectRetired() {
    std::erase_if(retired_, [](const std::unique_ptr<ScriptState>& s) { return !s->InCall(); });
}

} // namespace lumbera::script
