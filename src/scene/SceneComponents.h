#pragma once

namespace lumbera {

class ComponentRegistry;

// The game scene's entity components (MonoEntity, MonsterAnimcontroll, ...).
void RegisterSceneComponents(ComponentRegistry& registry);

} // namespace lumbera
