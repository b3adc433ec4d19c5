#pragma once

namespace lumbera {

class Engine;

// Registers every folder's script API and the script paths with the engine's script host configuration.
// The engine's AppPaths are wired before.
void RegisterScriptApis(Engine& engine);

} // namespace lumbera
