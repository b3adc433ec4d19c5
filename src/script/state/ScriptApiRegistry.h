#pragma once

#include "script/state/ScriptLookup.h"

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumbera::script {

class ScriptState;

// The engine's record of what every new script state gets: the script API registrations of the shell's
// folders, run in the order added after the libraries and native modules are open, and the base script
// folders. Reach it as engine.Singleton<ScriptApiRegistry>().
class ScriptApiRegistry {
public:
    using Registration = std::function<void(lua_State*)>;

    ScriptApiRegistry();
    ~ScriptApiRegistry();
    ScriptApiRegistry(const ScriptApiRegistry&) = delete;
    ScriptApiRegistry& operator=(const ScriptApiRegistry&) = delete;

    // A registration of a name already added replaces it in place. States made before keep what they got.
    void Add(std::string name, Registration registration);
    bool Has(std::string_view name) const;
    const std::vector<std::pair<std::string, Registration>>& Registrations() const { return registrations_; }

    // The download folder's script folder and the built-in resources folder; search directories come per state.
    void SetBasePaths(std::string luaResDir, std::string builtinDir);
    const ScriptPaths& BasePaths() const { return basePaths_; }

    // Generations count up per engine, so a reference never matches a later state.
    uint64_t NextGeneration() { return ++lastGeneration_; }

    // Takes a closed state whose call is still running (a script closed its own state); it goes as soon as
    // that call has returned, at the latest with the engine.
    void Retire(std::unique_ptr<ScriptState> state);
    void CollectRetired();

private:
    std::vector<std::pair<std::string, Registration>> registrations_;
    ScriptPaths basePaths_;
    uint64_t lastGeneration_ = 0;
    std::vector<std::unique_ptr<ScriptState>> retired_;
};

} // namespace lumbera::script
