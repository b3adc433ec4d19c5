#pragma once

namespace lumbera {

class ComponentRegistry;

// The game scene's entity components (MonoEntity, MonsterAnimcontroll, the figure skins, skeleton players,
// dragons, the gun showcase and the lobby background) for templates.
void RegisterSceneComponents(ComponentRegistry& registry);

} // namespace lumbera
