#pragma once

namespace lumbera {

class ComponentRegistry;

// AudioManager and UIButtonSound.
void RegisterAudioShellComponents(ComponentRegistry& registry);

} // namespace lumbera
