#pragma once

namespace lumbera {

class Engine;

// Registers every folder's script API and the script paths with the engine's script host configuration.
void RegisterScriptApis(Engine& engine);

} // namespace lumbera
