/*
 * Reaches the engine's one TextInput through Engine::Singleton, so callers share its receiver.
 */
#include "engine/ui/TextInput.h"

#include "engine/scene/Engine.h"

namespace lumbera {

TextInput& TextInput::Of(Engine& engine) { return engine.Singleton<TextInput>(); }

} // namespace lumbera
